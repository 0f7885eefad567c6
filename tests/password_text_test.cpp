// What a password field takes from the keyboard: the characters that keys type, and the
// text that holds them.
#include "platform/services/secret_text.h"
#include "platform/win/message_loop.h"
#include "tests/password_fixture.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace testsupport;
using platform::services::SecretText;

namespace {

// Latin-1 keysyms map to the same code point, and Unicode keysyms, 0x1000000 plus the code point,
// map to that code point. Keypad keys give their character. Keys that type nothing, control and
// DEL code points, and surrogates give 0.
TEST(KeyCharacters, PrintableCharactersOnly) {
    struct Case {
        unsigned long keysym;
        char32_t character;
    };
    const Case cases[] = {
        {XK_a, U'a'},
        {XK_A, U'A'},
        {XK_0, U'0'},
        {XK_space, U' '},
        {XK_exclam, U'!'},
        {XK_asciitilde, U'~'},
        {XK_ccedilla, U'ç'},
        {XK_Odiaeresis, U'Ö'},
        {XK_udiaeresis, U'ü'},
        {XK_gbreve, U'ğ'},
        {XK_Gbreve, U'Ğ'},
        {XK_idotless, U'ı'},
        {XK_Iabovedot, U'İ'},
        {XK_scedilla, U'ş'},
        {XK_Scedilla, U'Ş'},
        {XK_EuroSign, U'€'},
        {0x1000439, U'й'},
        {XK_KP_7, U'7'},
        {XK_KP_Decimal, U'.'},
        {XK_KP_Add, U'+'},
        {XK_Return, 0},
        {XK_BackSpace, 0},
        {XK_Tab, 0},
        {XK_Escape, 0},
        {XK_Shift_L, 0},
        {XK_F1, 0},
        {XK_Left, 0},
        {XK_KP_Left, 0},
        {XK_Delete, 0},
        {0x7F, 0},
        {0x1000007, 0},
        {0x100D800, 0},
        {XK_nobreakspace, U'\u00A0'},
    };
    // On a failure the keysym is printed in hex.
    for (const Case& c : cases)
        EXPECT_EQ(platform::win::character_of(c.keysym), c.character) << std::hex << c.keysym;
}

// length counts characters, not bytes: "aş€😀" is 1+2+3+4 = 10 UTF-8 bytes but length 4. erase_last
// removes one whole character, and it does nothing when the text is empty.
TEST(SecretText, HoldsWholeCharactersUpToItsCapacity) {
    Typed text(U"aş€😀");
    EXPECT_STREQ(text.c_str(), "aş€😀");
    EXPECT_EQ(text.length(), 4u);
    text.erase_last(); // four bytes
    EXPECT_STREQ(text.c_str(), "aş€");
    text.erase_last();
    text.erase_last();
    EXPECT_STREQ(text.c_str(), "a");
    text.erase_last();
    text.erase_last(); // nothing left to erase
    EXPECT_TRUE(text.empty());
    // A NUL character is refused, since c_str() would end there.
    EXPECT_FALSE(text.append(0));

    // A character that does not fit whole is dropped, and so is every one after it.
    Typed full(std::u32string(SecretText::kCapacity - 1, U'x'));
    // With kCapacity − 1 bytes used, the two-byte ş does not fit, so it is not cut into half a
    // character.
    EXPECT_FALSE(full.append(U'ş'));
    EXPECT_TRUE(full.append(U'y'));
    // Full after y, so even a one-byte character is refused.
    EXPECT_FALSE(full.append(U'z'));
    EXPECT_EQ(full.length(), SecretText::kCapacity);
    // The capacity is in bytes: kCapacity ASCII bytes fill it exactly.
    EXPECT_EQ(std::strlen(full.c_str()), SecretText::kCapacity);

    full.clear();
    EXPECT_TRUE(full.empty());
    EXPECT_STREQ(full.c_str(), "");
}

TEST(SecretText, ComparesWholeTexts) {
    EXPECT_TRUE(same_text(Typed(U"parola"), Typed(U"parola")));
    EXPECT_TRUE(same_text(Typed(U""), Typed(U"")));
    EXPECT_FALSE(same_text(Typed(U"parola"), Typed(U"parolA")));
    EXPECT_FALSE(same_text(Typed(U"parola"), Typed(U"parola2")));
    // No case folding or letter matching: dotless ı and i differ.
    EXPECT_FALSE(same_text(Typed(U"ı"), Typed(U"i")));
}

} // namespace

/*
 * Builds the stop box shown when the password store is damaged: damage_reason puts the fault into
 * words, advice picks a command or a remedy, and taken_along lists what a removal would sweep
 * away. Paths and names pass through shown, and through shell_word inside commands, so that odd
 * bytes cannot break the box's lines or the command. Nothing on disk is changed; folders are only
 * read.
 */
#include "platform/services/store_damage_box.h"

#include "platform/forms/message_box.h"
#include "platform/services/utf8.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::services {
namespace {

// At most this many names of what a removal would take; the rest are counted.
constexpr std::size_t kNamesShown = 10;

std::string escape(const char* format, unsigned value) {
    char out[8];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

// Why the store cannot be used, in words for the user.
std::string damage_reason(const StoreFault& fault) {
    // Only parent_closed and parent_not_a_folder name a path, taken from fault.at. A damage not
    // listed here, no_place among them, gives an empty reason; report_damaged_store deals with
    // no_place before calling this.
    switch (fault.damage) {
    case StoreDamage::folder_link:
        return "bulunduğu klasörün yerinde bir sembolik bağlantı var";
    case StoreDamage::folder_not_a_folder:
        return "bulunduğu klasörün yerinde klasör olmayan bir dosya var";
    case StoreDamage::folder_of_another:
        return "bulunduğu klasör başka bir kullanıcıya ait";
    case StoreDamage::folder_open_to_others:
        return "bulunduğu klasöre başkaları da yazabiliyor";
    case StoreDamage::folder_closed:
        return "bulunduğu klasörün izinleri onu sizin de açmanıza izin vermiyor";
    case StoreDamage::parent_closed:
        return "yolundaki " + shown(fault.at) + " klasörüne girilemiyor";
    case StoreDamage::parent_not_a_folder:
        return "yolundaki " + shown(fault.at) + " bir klasör değil";
    case StoreDamage::path_too_long:
        return "yolu sistemin izin verdiğinden uzun";
    case StoreDamage::folder_unreadable:
        return "bulunduğu klasör açılamıyor";
    case StoreDamage::file_link:
        return "dosya bir sembolik bağlantı";
    case StoreDamage::file_not_plain:
        return "düz bir dosya değil";
    case StoreDamage::file_of_another:
        return "dosya başka bir kullanıcıya ait";
    case StoreDamage::file_open_to_others:
        return "dosyaya başkaları da yazabiliyor";
    case StoreDamage::file_unreadable:
        return "dosya okunamıyor";
    case StoreDamage::file_too_big:
        return "dosya bir parola dosyası olamayacak kadar büyük";
    case StoreDamage::file_empty:
        return "dosya boş";
    case StoreDamage::file_not_a_hash:
        return "dosyada geçerli bir parola özeti yok";
    default:
        return "";
    }
}

bool is_folder(const std::string& path) {
    struct stat st {};
    // lstat does not follow a link, so a link to a folder counts as not a folder.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What removing the folder at `path` would take along, named, so that nothing of the user's
// goes unseen with it. The folder is only read, without following a link in its place.
std::string taken_along(const std::string& path) {
    // O_NOFOLLOW makes open fail on a link and O_DIRECTORY on anything but a folder, so either
    // case ends in the unreadable message instead of listing a link's target.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        // When fdopendir fails, the descriptor is still open and is closed here; after success,
        // closedir closes it.
        if (fd >= 0) ::close(fd);
        return "Klasörün içi okunamadı: silmeden önce içinde ne olduğuna bakın.";
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    if (names.empty()) return "Klasör boş.";
    // Sorting makes the names shown, and which ones are cut off, the same on every run.
    std::sort(names.begin(), names.end());
    std::string list;
    for (std::size_t i = 0; i < std::min(names.size(), kNamesShown); ++i)
        list += (i ? ", " : "") + shown(names[i]);
    // With 13 entries, 10 are named and the remaining 3 are counted after them.
    if (names.size() > kNamesShown)
        list += " ve " + std::to_string(names.size() - kNamesShown) + " tane daha";
    return "Klasörle birlikte içindekiler de silinir: " + list + ".";
}

// A command that mends the store, after the words that say what it does.
std::string command(const std::string& purpose, const std::string& line) {
    return purpose + " için şu komutu çalıştırın:\n" + line;
}

// How to get out: where the mode of the user's own folder or file is at fault, the command
// that makes it private; where something must go, what its removal would take along; where
// no command of the user's can help, what has to change.
std::string advice(StoreDamage damage) {
    const std::string folder = password_folder();
    const std::string new_folder =
        ", yeni parola belirlenirken yerine yalnızca sizin kullanabileceğiniz bir klasör yapılır.";
    switch (damage) {
    case StoreDamage::folder_open_to_others:
    case StoreDamage::folder_closed:
        return command("Klasörü yalnızca sizin kullanabileceğiniz hale getirmek",
                       "chmod 700 " + shell_word(folder));
    case StoreDamage::file_open_to_others:
        return command("Dosyayı yalnızca sizin yazabileceğiniz hale getirmek",
                       "chmod 600 " + shell_word(password_file()));
    case StoreDamage::parent_closed:
        return "Parola dosyasına ulaşılabilmesi için bu klasöre girilebilmesi gerekir: bunu "
               "klasörün sahibi ya da sistem yöneticisi sağlayabilir.";
    case StoreDamage::parent_not_a_folder:
        return "Bu yolda bir klasör olması gerekir: o dosya başka bir yere taşınırsa ya da "
               "XDG_CONFIG_HOME başka bir klasörü gösterirse yeni bir parola belirlenebilir.";
    case StoreDamage::path_too_long:
        return "XDG_CONFIG_HOME daha kısa bir yolu gösterirse parola dosyası kullanılabilir.";
    case StoreDamage::folder_unreadable:
        return "Klasörün neden açılamadığına bakın; sorun giderilince parola değiştirilebilir.";
    case StoreDamage::folder_link:
        return "Bu bağlantı silinirse (gösterdiği yer olduğu gibi kalır)" + new_folder;
    case StoreDamage::folder_not_a_folder:
        return "Bu dosya silinirse" + new_folder;
    case StoreDamage::folder_of_another:
        return "Bu klasör silinirse" + new_folder + "\n" + taken_along(folder);
    // Every other damage, the file's own faults among them, lands here; when a folder stands where
    // the file should be, its contents are listed, since removing it would take them along.
    default: // the damage lies in the file, or in whatever stands in its place
        if (is_folder(password_file()))
            return "Bu klasör silinirse yeni bir parola belirlenebilir.\n" +
                   taken_along(password_file());
        return "Bu dosya silinirse yeni bir parola belirlenebilir.";
    }
}

} // namespace

std::string shell_word(const std::string& path) {
    std::string word = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it: a'b becomes
    // 'a'\''b'.
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string shown(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A zero length marks a byte that does not begin a valid UTF-8 sequence; it is escaped as
        // \x and the scan then moves on by one byte.
        const std::size_t length = utf8_length(std::string_view(text).substr(i));
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            out += escape("\\x%02X", byte);
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += escape("\\u%04X", static_cast<unsigned char>(text[i + 1]));
        } else {
            out.append(text, i, length);
        }
        i += length == 0 ? 1 : length;
    }
    return out;
}

void report_damaged_store(const StoreFault& fault) {
    // With no home folder the store has no path at all, so the box says only that, without a
    // reason or advice.
    if (fault.damage == StoreDamage::no_place) {
        forms::MsgBox("Parola dosyasının yeri bulunamadı: kullanıcının ev klasörü belli değil.",
                      forms::vbCritical);
        return;
    }
    forms::MsgBox("Parola dosyası kullanılamıyor:\n" + shown(password_file()) +
                      "\n\nNeden: " + damage_reason(fault) + ".\n\n" + advice(fault.damage),
                  forms::vbCritical);
}

} // namespace platform::services

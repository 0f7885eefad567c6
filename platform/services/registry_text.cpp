// Reading the registry editor's export format into keys and values (see registry_file.h).
#include "platform/services/advapi32.h"
#include "platform/services/registry_file.h"
#include "platform/services/utf8.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

namespace platform::services {
namespace {

enum class Version { regedit4, v5 };

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (is_blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool take_prefix(std::string_view& s, std::string_view prefix) {
    if (!s.starts_with(prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// A hexadecimal number of 1 to `digits` digits that is the whole of `s`.
template <typename Number>
std::optional<Number> hex_number(std::string_view s, std::size_t digits) {
    Number value = 0;
    const char* end = s.data() + s.size();
    if (s.empty() || s.size() > digits || std::from_chars(s.data(), end, value, 16).ptr != end)
        return std::nullopt;
    return value;
}

// The text's lines one at a time, without blanks and carriage returns around them.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool done() const { return text_.empty(); }
    std::string_view peek() const { return trim(text_.substr(0, text_.find('\n'))); }
    std::string_view next() {
        std::string_view line = peek();
        std::size_t end = text_.find('\n');
        text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
        return line;
    }

  private:
    std::string_view text_;
};

// A line that goes on with more bytes of a hexadecimal value: hexadecimal digits, commas
// and blanks, perhaps ending in a backslash of its own.
bool is_continuation(std::string_view line) {
    if (line.ends_with('\\')) line.remove_suffix(1);
    if (line.empty()) return false;
    for (char c : line)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ',' && !is_blank(c)) return false;
    return true;
}

// A value line that ends in a backslash joined with the lines that continue it, without the
// backslashes; std::nullopt when the next line does not continue it (that line is then read
// on its own).
std::optional<std::string> joined_value(std::string_view line, Lines& lines) {
    std::string out;
    while (line.ends_with('\\')) {
        line.remove_suffix(1);
        out += line;
        if (!is_continuation(lines.peek())) return std::nullopt;
        line = lines.next();
    }
    out += line;
    return out;
}

// A quoted text at the start of `s` with \\ and \" escaped; consumes it.
std::optional<std::string> take_quoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (s[i] == '\\') {
            if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
            ++i;
        }
        out += s[i];
    }
    return std::nullopt;
}

// Bytes of one or two hexadecimal digits each, between commas and perhaps blanks;
// no bytes at all when the list is empty.
std::optional<std::vector<BYTE>> hex_bytes(std::string_view list) {
    std::vector<BYTE> out;
    list = trim(list);
    if (list.empty()) return out;
    out.reserve(list.size() / 3 + 1);
    for (;;) {
        std::size_t comma = list.find(',');
        std::optional<BYTE> byte = hex_number<BYTE>(trim(list.substr(0, comma)), 2);
        if (!byte) return std::nullopt;
        out.push_back(*byte);
        if (comma == std::string_view::npos) return out;
        list.remove_prefix(comma + 1);
    }
}

// hex:bytes, a REG_BINARY, or hex(type):bytes, type in hexadecimal.
std::optional<RegistryValue> hex_value(std::string_view data, Version version) {
    std::optional<DWORD> type = REG_BINARY;
    if (take_prefix(data, "hex(")) {
        std::size_t close = data.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        type = hex_number<DWORD>(data.substr(0, close), 8);
        data.remove_prefix(close + 1);
    } else if (!take_prefix(data, "hex")) {
        return std::nullopt;
    }
    if (!type || !take_prefix(data, ":")) return std::nullopt;
    std::optional<std::vector<BYTE>> bytes = hex_bytes(data);
    if (!bytes) return std::nullopt;
    if (version == Version::v5 &&
        (*type == REG_SZ || *type == REG_EXPAND_SZ || *type == REG_MULTI_SZ)) {
        std::string text =
            utf16le_to_utf8({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
        bytes->assign(text.begin(), text.end());
    }
    return RegistryValue{*type, std::move(*bytes)};
}

// The data of a value line: "text", dword:xxxxxxxx or a hexadecimal value.
std::optional<RegistryValue> value_data(std::string_view data, Version version) {
    if (std::optional<std::string> text = take_quoted(data)) {
        if (!data.empty()) return std::nullopt;
        RegistryValue value{REG_SZ, std::vector<BYTE>(text->begin(), text->end())};
        value.data.push_back(0);
        return value;
    }
    if (take_prefix(data, "dword:")) {
        std::optional<DWORD> number = hex_number<DWORD>(data, 8);
        if (!number) return std::nullopt;
        RegistryValue value{REG_DWORD, {}};
        for (int shift = 0; shift < 32; shift += 8)
            value.data.push_back(static_cast<BYTE>(*number >> shift));
        return value;
    }
    return hex_value(data, version);
}

// A value line: "name"=data or @=data; the data "-" deletes the value.
void read_value(std::string_view line, Version version, RegistryValues& values) {
    std::optional<std::string> name;
    if (take_prefix(line, "@"))
        name = "";
    else
        name = take_quoted(line);
    line = trim(line);
    if (!name || !take_prefix(line, "=")) return;
    line = trim(line);
    std::string key = canonical_value_name(*name);
    if (line == "-") {
        values.erase(key);
    } else if (std::optional<RegistryValue> value = value_data(line, version)) {
        values[key] = std::move(*value);
    }
}

bool known_root(std::string_view root) {
    for (std::string_view name : kRootKeyNames)
        if (root == name) return true;
    return false;
}

// Deletes a key below a root key and every key below it; its parent stays.
void delete_key(RegistryKeys& keys, const std::string& path) {
    const std::string below = path + "\\";
    auto first = keys.lower_bound(below);
    auto last = first;
    while (last != keys.end() && last->first.starts_with(below)) ++last;
    bool existed = first != last || keys.contains(path);
    keys.erase(first, last);
    keys.erase(path);
    // The parent existed through the key; it is a key of its own now.
    if (existed) keys.try_emplace(path.substr(0, path.rfind('\\')));
}

// A key line: [path] opens the key, [-path] deletes it. Answers the key whose values the
// next lines set: none after a deletion or a line that cannot be read.
RegistryValues* read_key(std::string_view line, RegistryKeys& keys) {
    if (!line.ends_with(']')) return nullptr;
    line = line.substr(1, line.size() - 2);
    bool deletion = take_prefix(line, "-");
    std::string path = canonical_key_path(line);
    std::size_t root_end = path.find('\\');
    if (!known_root(std::string_view(path).substr(0, root_end))) return nullptr;
    if (!deletion) return &keys[path];
    if (root_end != std::string::npos) delete_key(keys, path); // a root key is never deleted
    return nullptr;
}

std::optional<Version> header_version(std::string_view line) {
    if (line == "REGEDIT4") return Version::regedit4;
    if (line == "Windows Registry Editor Version 5.00") return Version::v5;
    return std::nullopt;
}

} // namespace

RegistryKeys parse_registry_text(std::string_view bytes) {
    std::string decoded;
    if (bytes.starts_with("\xFF\xFE")) {
        decoded = utf16le_to_utf8(bytes.substr(2));
        bytes = decoded;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }

    RegistryKeys keys;
    RegistryValues* current = nullptr;
    Version version = Version::regedit4;
    bool first = true;
    for (Lines lines(bytes); !lines.done();) {
        std::string_view line = lines.next();
        if (line.empty() || line.front() == ';') continue;
        bool was_first = std::exchange(first, false);
        if (std::optional<Version> header = header_version(line)) {
            if (was_first) version = *header; // elsewhere it is skipped
        } else if (line.front() == '[') {
            current = read_key(line, keys);
        } else if (!line.ends_with('\\')) {
            if (current) read_value(line, version, *current);
        } else if (std::optional<std::string> joined = joined_value(line, lines)) {
            if (current) read_value(*joined, version, *current);
        }
    }
    return keys;
}

} // namespace platform::services

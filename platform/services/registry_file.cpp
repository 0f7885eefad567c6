#include "platform/services/registry_file.h"

#include "platform/forms/file_io.h"
#include "platform/services/advapi32.h"
#include "platform/services/user_folders.h"

#include <cctype>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform::services {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (is_blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

void skip_blanks(std::string_view& s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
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

// dword:xxxxxxxx, one to eight hexadecimal digits.
std::optional<RegistryValue> take_dword(std::string_view s) {
    constexpr std::string_view prefix = "dword:";
    if (s.substr(0, prefix.size()) != prefix) return std::nullopt;
    s.remove_prefix(prefix.size());
    DWORD value = 0;
    const char* end = s.data() + s.size();
    if (s.empty() || s.size() > 8 || std::from_chars(s.data(), end, value, 16).ptr != end)
        return std::nullopt;
    RegistryValue v{REG_DWORD, {}};
    for (int shift = 0; shift < 32; shift += 8) v.data.push_back(static_cast<BYTE>(value >> shift));
    return v;
}

// A value line: "name"=data or @=data.
bool parse_value(std::string_view line, RegistryValues& values) {
    std::optional<std::string> name;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
        name = "";
    } else {
        name = take_quoted(line);
    }
    skip_blanks(line);
    if (!name || line.empty() || line.front() != '=') return false;
    line.remove_prefix(1);
    skip_blanks(line);

    std::optional<RegistryValue> value;
    if (std::optional<std::string> text = take_quoted(line)) {
        if (!trim(line).empty()) return false;
        value = RegistryValue{REG_SZ, std::vector<BYTE>(text->begin(), text->end())};
        value->data.push_back(0);
    } else {
        value = take_dword(line);
    }
    if (!value) return false;
    values[canonical_value_name(*name)] = *value;
    return true;
}

bool known_root(const std::string& path) {
    std::string root = path.substr(0, path.find('\\'));
    for (std::string_view name : kRootKeyNames)
        if (root == name) return true;
    return false;
}

} // namespace

std::string registry_file_path() {
    return user_folder("XDG_CONFIG_HOME", ".config", "tobrenza/registry.reg");
}

std::string canonical_value_name(std::string_view name) {
    return lower(name);
}

std::string canonical_key_path(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        std::size_t end = path.find('\\');
        std::string_view part = path.substr(0, end);
        if (!part.empty()) out += (out.empty() ? "" : "\\") + lower(part);
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    }
    return out;
}

std::optional<RegistryKeys> parse_registry_text(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    RegistryKeys keys;
    RegistryValues* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        bool header = line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00";
        bool was_first = std::exchange(first, false);
        if (header) {
            if (!was_first) return std::nullopt;
        } else if (line.front() == '[') {
            if (line.back() != ']') return std::nullopt;
            std::string path = canonical_key_path(line.substr(1, line.size() - 2));
            if (!known_root(path)) return std::nullopt;
            current = &keys[path];
        } else if (!current || !parse_value(line, *current)) {
            return std::nullopt;
        }
    }
    return keys;
}

RegistryKeys read_registry_file() {
    std::string path = registry_file_path();
    if (path.empty()) return {};
    // O_NONBLOCK: a FIFO in the file's place must not hang the read; only a plain file counts.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string text;
    bool ok = forms::read_plain_file(fd, text, text.max_size());
    ::close(fd);
    if (!ok) return {};
    return parse_registry_text(text).value_or(RegistryKeys{});
}

} // namespace platform::services

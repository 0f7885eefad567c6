#include "platform/services/store_damage_box.h"

#include "platform/forms/message_box.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::services {
namespace {

// At most this many names of what a removal would take; the rest are counted.
constexpr std::size_t kNamesShown = 10;

// Why the store cannot be used, in words for the user; `folder` is the folder it lies in.
std::string damage_reason(StoreDamage damage, const std::string& folder) {
    switch (damage) {
    case StoreDamage::folder_link:
        return "bulunduğu klasörün yerinde (" + folder + ") bir sembolik bağlantı var";
    case StoreDamage::folder_not_a_folder:
        return "bulunduğu klasörün yerinde (" + folder + ") klasör olmayan bir dosya var";
    case StoreDamage::folder_of_another:
        return "bulunduğu klasör (" + folder + ") başka bir kullanıcıya ait";
    case StoreDamage::folder_open_to_others:
        return "bulunduğu klasöre (" + folder + ") başkaları da yazabiliyor";
    case StoreDamage::folder_unreadable:
        return "bulunduğu klasör (" + folder + ") açılamıyor";
    case StoreDamage::file_link:
        return "dosya bir sembolik bağlantı";
    case StoreDamage::file_not_plain:
        return "düz bir dosya değil";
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
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What removing the folder at `path` would take along, named, so that nothing of the user's
// goes unseen with it. The folder is only read, without following a link in its place.
std::string taken_along(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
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
    std::sort(names.begin(), names.end());
    std::string list;
    for (std::size_t i = 0; i < std::min(names.size(), kNamesShown); ++i)
        list += (i ? ", " : "") + names[i];
    if (names.size() > kNamesShown)
        list += " ve " + std::to_string(names.size() - kNamesShown) + " tane daha";
    return "Klasörle birlikte içindekiler de silinir: " + list + ".";
}

// How to get out: where the folder's rights are at fault, how to make it private; else what
// to remove, with what its removal would take along.
std::string advice(StoreDamage damage) {
    const std::string folder = password_folder();
    const std::string new_folder =
        ", yeni parola belirlenirken yerine yalnızca sizin kullanabileceğiniz bir klasör yapılır.";
    switch (damage) {
    case StoreDamage::folder_open_to_others:
    case StoreDamage::folder_unreadable:
        return "Klasörü yalnızca sizin kullanabileceğiniz hale getirmek için şu komutu "
               "çalıştırın:\nchmod 700 " +
               folder;
    case StoreDamage::folder_link:
        return "Bu bağlantı silinirse (gösterdiği yer olduğu gibi kalır)" + new_folder;
    case StoreDamage::folder_not_a_folder:
        return "Bu dosya silinirse" + new_folder;
    case StoreDamage::folder_of_another:
        return "Bu klasör silinirse" + new_folder + "\n" + taken_along(folder);
    default: // the damage lies in the file, or in whatever stands in its place
        if (is_folder(password_file()))
            return "Bu klasör silinirse yeni bir parola belirlenebilir.\n" +
                   taken_along(password_file());
        return "Bu dosya silinirse yeni bir parola belirlenebilir.";
    }
}

} // namespace

void report_damaged_store(StoreDamage damage) {
    if (damage == StoreDamage::no_place) {
        forms::MsgBox("Parola dosyasının yeri bulunamadı: kullanıcının ev klasörü belli değil.",
                      forms::vbCritical);
        return;
    }
    forms::MsgBox("Parola dosyası kullanılamıyor:\n" + password_file() + "\n\nNeden: " +
                      damage_reason(damage, password_folder()) + ".\n\n" + advice(damage),
                  forms::vbCritical);
}

} // namespace platform::services

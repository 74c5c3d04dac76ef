/*
 * Turns a finished picture into a JPEG in a folder per day and deletes the oldest shots beyond a
 * fixed limit. FilePath builds the name, EncodeJpeg compresses and writes the file, and Prune then
 * lists the day folders again. No index is kept: Prune recognises shots purely by name and orders
 * them by write time. The name checks must therefore accept what FilePath and SanitizeTag produce,
 * or shots would stay uncounted.
 */
#include "plugin/webui/shots/files.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "platform/win/files.h"
#include "plugin/webui/shared/boot_log.h"
#include "plugin/webui/shared/host_switches.h"

namespace Shots {
namespace {

constexpr size_t kMostTagBytes = 40;
constexpr size_t kMostShots = 500;
constexpr int kJpegQuality = 80;

bool Digits(const std::string& text, size_t from, size_t count) {
    // A text that ends too early fails here, so callers need not check its length first.
    for (size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

bool TagByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// "YYYY-MM-DD", as FilePath names the day folders.
bool DayFolderName(const std::string& name) {
    return name.size() == 10 && Digits(name, 0, 4) && name[4] == '-' && Digits(name, 5, 2) &&
           name[7] == '-' && Digits(name, 8, 2);
}

// "HHMMSS_mmm_<tag>.jpg" with a tag as SanitizeTag leaves it.
bool ShotFileName(const std::string& name) {
    constexpr size_t kStamp = 11;  // "HHMMSS_mmm_"
    constexpr std::string_view kExtension = ".jpg";
    // Stamp and extension take 11 + 4 = 15 characters, so the shortest accepted name has 16, with
    // a tag of one byte.
    if (name.size() <= kStamp + kExtension.size() || !Digits(name, 0, 6) || name[6] != '_' ||
        !Digits(name, 7, 3) || name[10] != '_' || !name.ends_with(kExtension))
        return false;
    std::string tag = name.substr(kStamp, name.size() - kStamp - kExtension.size());
    return tag.size() <= kMostTagBytes && std::all_of(tag.begin(), tag.end(), TagByte);
}

std::vector<Win::WIN32_FIND_DATA> Entries(const std::string& folder) {
    std::vector<Win::WIN32_FIND_DATA> entries;
    Win::WIN32_FIND_DATA data;
    Win::HANDLE find = Win::FindFirstFile(folder + "\\*", &data);
    // A missing or unreadable folder looks like an empty one, which leaves Prune nothing to do.
    if (find == Win::INVALID_HANDLE_VALUE)
        return entries;
    do {
        if (data.cFileName != "." && data.cFileName != "..")
            entries.push_back(data);
    } while (Win::FindNextFile(find, &data));
    Win::FindClose(find);
    return entries;
}

struct Shot {
    uint64_t writeTime;  // 0 when it cannot be read: sorts as the oldest
    std::string path;
    std::string folder;
};

uint64_t WriteTime(const std::string& path) {
    Win::WIN32_FILE_ATTRIBUTE_DATA data;
    if (!Win::GetFileAttributesEx(path, &data))
        return 0;
    // The high half is widened to 64 bits before the shift, so the two halves form one number that
    // compares in time order.
    return uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
}

bool WriteAll(const std::string& path, const unsigned char* bytes, unsigned long size) {
    Win::HANDLE file = Win::CreateFile(path, Win::GENERIC_WRITE, 0, Win::CREATE_ALWAYS,
                                       Win::FILE_ATTRIBUTE_NORMAL);
    if (file == Win::INVALID_HANDLE_VALUE)
        return false;
    uint32_t written = 0;
    bool ok = Win::WriteFile(file, bytes, static_cast<uint32_t>(size), &written) && written == size;
    // The flush stands first so that it is tried even after a failed write; the result is true
    // only if both succeeded.
    ok = Win::FlushFileBuffers(file) && ok;
    Win::CloseHandle(file);
    return ok;
}

std::string ParentFolder(const std::string& path) {
    return path.substr(0, path.rfind('\\'));
}

}  // namespace

const std::string& Folder() {
    static const std::string folder = [] {
        std::string value = WebUI::CommandLineValue("--vantorel-shots-dir=");
        return value.empty() ? WebUI::PluginFolder() + "\\shots" : value;
    }();
    return folder;
}

std::string SanitizeTag(const std::string& tag) {
    std::string clean = tag.substr(0, kMostTagBytes);
    for (char& c : clean) {
        // Dots and backslashes are replaced too, so a tag cannot add a folder level or an
        // extension: "a\b.c" becomes "a_b_c". Replacement goes byte by byte, so the length stays
        // within the limit already applied.
        if (!TagByte(c))
            c = '_';
    }
    return clean.empty() ? "shot" : clean;
}

std::string FilePath(const std::string& folder, const Win::SYSTEMTIME& t, const std::string& tag) {
    char day[32];
    char stamp[32];
    std::snprintf(day, sizeof day, "%04u-%02u-%02u", unsigned{t.wYear}, unsigned{t.wMonth},
                  unsigned{t.wDay});
    std::snprintf(stamp, sizeof stamp, "%02u%02u%02u_%03u_", unsigned{t.wHour}, unsigned{t.wMinute},
                  unsigned{t.wSecond}, unsigned{t.wMilliseconds});
    return folder + "\\" + day + "\\" + stamp + SanitizeTag(tag) + ".jpg";
}

bool EncodeJpeg(const std::string& path, const Picture& picture) {
    std::string folder = ParentFolder(path);
    uint32_t made = Win::SHCreateDirectoryEx(folder);
    // An existing folder counts as success, since later shots of a day share it.
    if (made != Win::ERROR_SUCCESS && made != Win::ERROR_ALREADY_EXISTS)
        return false;
    tjhandle encoder = tjInitCompress();
    if (!encoder)
        return false;
    // Starts as null so that the library allocates the output buffer itself; that is why tjFree
    // releases it below.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int failed = tjCompress2(encoder, picture.rows.data(), static_cast<int>(picture.width),
                             static_cast<int>(picture.Pitch()), static_cast<int>(picture.height),
                             TJPF_BGR, &jpeg, &size, TJSAMP_420, kJpegQuality, 0);
    std::string partial = path + ".partial";
    // Each step runs only if the one before succeeded. The final name thus appears after the
    // complete file has been written and flushed, and a failed encode never reaches the disk.
    bool ok = !failed && WriteAll(partial, jpeg, size) &&
              Win::MoveFileEx(partial, path,
                              Win::MOVEFILE_REPLACE_EXISTING | Win::MOVEFILE_WRITE_THROUGH);
    if (!ok)
        Win::DeleteFile(partial);
    tjFree(jpeg);
    tjDestroy(encoder);
    return ok;
}

void Prune(const std::string& folder) {
    std::vector<Shot> shots;
    for (const Win::WIN32_FIND_DATA& day : Entries(folder)) {
        // Links and junctions are skipped even when named like a day, because following one would
        // delete files outside this folder.
        bool plainFolder = (day.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY) &&
                           !(day.dwFileAttributes & Win::FILE_ATTRIBUTE_REPARSE_POINT);
        if (!plainFolder || !DayFolderName(day.cFileName))
            continue;
        std::string dayFolder = folder + "\\" + day.cFileName;
        for (const Win::WIN32_FIND_DATA& file : Entries(dayFolder)) {
            if (file.dwFileAttributes &
                (Win::FILE_ATTRIBUTE_DIRECTORY | Win::FILE_ATTRIBUTE_REPARSE_POINT))
                continue;
            if (!ShotFileName(file.cFileName))
                continue;
            std::string path = dayFolder + "\\" + file.cFileName;
            shots.push_back({WriteTime(path), path, dayFolder});
        }
    }
    if (shots.size() <= kMostShots)
        return;
    // Equal write times fall back to the path, whose date and time digits sort chronologically
    // within one folder. Shots with an unreadable time carry 0 and go first.
    std::sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) {
        return std::tie(a.writeTime, a.path) < std::tie(b.writeTime, b.path);
    });
    // With 503 shots, indexes 0, 1 and 2 are deleted and 500 remain. Adding to i, rather than
    // subtracting from the size, avoids unsigned wrap-around.
    for (size_t i = 0; i + kMostShots < shots.size(); ++i) {
        Win::DeleteFile(shots[i].path);
        Win::RemoveDirectory(shots[i].folder);  // only succeeds once the folder is empty
    }
}

}  // namespace Shots

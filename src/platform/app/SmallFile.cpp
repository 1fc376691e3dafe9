/*
 * Reads and writes whole text files through the filesystem library's error-code calls, so a failed
 * check or rename becomes a result and a reason instead of an exception. The size is checked
 * before any byte is loaded.
 */
#include "platform/app/SmallFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace hp {

namespace fs = std::filesystem;

SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return SmallFileRead::Missing;
    if (!fs::is_regular_file(status)) {
        why = "it is not a file";
        return SmallFileRead::Damaged;
    }
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) {
        why = ec ? ec.message() : "larger than " + std::to_string(maxBytes) + " bytes";
        return SmallFileRead::Damaged;
    }
    // A failed open sets failbit without eofbit, which the check after the read turns into
    // Damaged.
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        why = "it cannot be read";
        return SmallFileRead::Damaged;
    }
    return SmallFileRead::Whole;
}

bool WriteSmallFile(const std::string& path, const std::string& text, std::string& why) {
    // The process id keeps two running copies of the program from writing the same temporary.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered bytes may fail only when written out, so flush before testing the stream; the
        // block then closes it before the rename.
        out.flush();
        if (!out) {
            why = "cannot write " + temporary;
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        why = "cannot replace " + path + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace hp

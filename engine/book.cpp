/*
 * Checks a book file when it is opened and later looks keys up in it on disk. book_open accepts a
 * file only if its size is a whole number of entries and sampled keys ascend, because the binary
 * search in book_entries relies on that order. The lookups share one stream, and read_entries
 * seeks before it reads, so no call depends on where the last one stopped. A count of entries
 * above 0 is what marks the book as open.
 */
#include "engine/book.h"

#include <filesystem>

namespace {

// Assembles the value by shifting, so the result does not depend on the host's byte order: bytes
// 1, 2 give 1 * 256 + 2 = 258. At most 8 bytes fit.
uint64_t big_endian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

BookEntry decode_entry(const unsigned char* bytes) {
    return {big_endian(bytes, 8), uint16_t(big_endian(bytes + 8, 2)),
            uint16_t(big_endian(bytes + 10, 2)), uint32_t(big_endian(bytes + 12, 4))};
}

// Reads `count` entries from `index` on; false when the file does not hold them.
bool read_entries(Book* book, uint64_t index, int count, BookEntry* out) {
    unsigned char bytes[2 * BOOK_ENTRY_SIZE];
    // A failed read leaves the stream's error flags set, and seekg would then fail too; clearing
    // them keeps one bad read from spoiling later ones.
    book->file.clear();
    book->file.seekg(std::streamoff(index * BOOK_ENTRY_SIZE));
    for (int i = 0; i < count; ++i) {
        if (!book->file.read(reinterpret_cast<char*>(bytes), BOOK_ENTRY_SIZE)) return false;
        out[i] = decode_entry(bytes);
    }
    return true;
}

// Pairs of neighbours spread over the whole file, each in order and each after the last:
// a book sorted by something else (or not at all) fails at once, without reading it whole.
bool sample_in_order(Book* book) {
    // Needs at least one entry, or the subtraction would wrap. A single entry makes no pairs and
    // passes. The step is never 0: 10001 entries give 10000 / 512 = 19. Equal neighbouring keys
    // count as ordered, since one position may have several moves.
    const uint64_t pairs = book->entries - 1;
    const uint64_t step  = pairs < BOOK_ORDER_SAMPLES ? 1 : pairs / BOOK_ORDER_SAMPLES;
    uint64_t last_key    = 0;
    for (uint64_t index = 0; index < pairs; index += step) {
        BookEntry pair[2];
        if (!read_entries(book, index, 2, pair)) return false;
        if (pair[0].key < last_key || pair[1].key < pair[0].key) return false;
        last_key = pair[1].key;
    }
    return true;
}

std::string refuse(Book* book, const char* reason) {
    book_close(book);
    return reason;
}

} // namespace

std::string book_open(Book* book, const std::string& path) {
    book_close(book);
    std::error_code error;
    // With the error_code overload a failed query does not throw; it yields false, and opening the
    // file then decides.
    if (std::filesystem::is_directory(path, error)) return refuse(book, "is a directory");
    book->file.open(path, std::ios::binary);
    if (!book->file) return refuse(book, "cannot be opened");
    book->file.seekg(0, std::ios::end);
    const std::streamoff size = book->file.tellg();
    if (size < 0) return refuse(book, "cannot be read");
    if (size == 0) return refuse(book, "is empty");
    if (size % BOOK_ENTRY_SIZE) return refuse(book, "size is not a multiple of 16 bytes");
    book->entries = uint64_t(size) / BOOK_ENTRY_SIZE;
    BookEntry first;
    if (!read_entries(book, 0, 1, &first)) return refuse(book, "cannot be read");
    if (!sample_in_order(book)) return refuse(book, "keys are not in order");
    return "";
}

void book_close(Book* book) {
    if (book->file.is_open()) book->file.close();
    book->file.clear();
    book->entries = 0;
}

bool book_is_open(const Book* book) { return book->entries > 0; }

std::vector<BookEntry> book_entries(Book* book, uint64_t key) {
    std::vector<BookEntry> found;
    // The first entry whose key is not below the key.
    uint64_t low = 0, high = book->entries;
    // Entries before `low` have smaller keys, those from `high` on do not. For key 5 in 3, 5, 5, 9
    // the middles 2, 1, 0 lead to index 1, the first 5.
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        BookEntry entry;
        if (!read_entries(book, middle, 1, &entry)) return found;
        if (entry.key < key)
            low = middle + 1;
        else
            high = middle;
    }
    BookEntry entry;
    // Equal keys lie side by side, so the first different key ends the run. A failed read ends it
    // too and keeps what was already found.
    for (uint64_t index = low; index < book->entries && found.size() < BOOK_MAX_KEY_ENTRIES;
         ++index) {
        if (!read_entries(book, index, 1, &entry) || entry.key != key) break;
        found.push_back(entry);
    }
    return found;
}

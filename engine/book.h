// Polyglot opening books: sorted 16-byte entries (key, move, weight, learn, big-endian),
// read from the open file by binary search, so that a book of any size costs no memory.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct BookEntry {
    uint64_t key;
    uint16_t move; // to file 0-2, to rank 3-5, from file 6-8, from rank 9-11, promotion 12-14
    uint16_t weight;
    uint32_t learn;
};

struct Book {
    std::ifstream file;
    uint64_t entries;
};

constexpr int BOOK_ENTRY_SIZE = 16;
// Entries of one key read at most: more than any position has moves.
constexpr int BOOK_MAX_KEY_ENTRIES = 256;
// Spread pairs of neighbouring entries whose order is checked when a book is opened.
constexpr int BOOK_ORDER_SAMPLES = 512;

// Opens the file as the book; returns why it cannot be used (the book then holds nothing),
// or an empty text.
std::string book_open(Book* book, const std::string& path);
void book_close(Book* book);
bool book_is_open(const Book* book);
// The entries of the key in file order; none when the book is closed or unreadable.
std::vector<BookEntry> book_entries(Book* book, uint64_t key);

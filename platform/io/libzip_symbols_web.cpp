/*
 * Fills the table from the functions linked into the program, so here the pointer handed out is
 * never null.
 */
#include "platform/io/libzip_symbols.hpp"

namespace mb {
namespace {

LibzipSymbols linked() {
    LibzipSymbols table;
#define MB_LIBZIP_LINKED(name) table.name = &::zip_##name;
    MB_LIBZIP_ENTRY_POINTS(MB_LIBZIP_LINKED)
#undef MB_LIBZIP_LINKED
    return table;
}

}  // namespace

const LibzipSymbols* libzip_symbols() {
    static const LibzipSymbols symbols = linked();
    return &symbols;
}

}  // namespace mb

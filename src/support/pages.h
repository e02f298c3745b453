// A hint for large buffers: back them with huge pages, so that filling tens
// of MB costs tens of page faults instead of thousands of 4 KiB ones.
//
//   records.reserve(n);
//   support::PreferHugePages(records.data(), n * sizeof(record));
#pragma once

#include <cstddef>

namespace support {

// Advises huge pages for the whole 2 MiB pages that lie inside
// [data, data + bytes). Only a hint: the system may not follow it.
void PreferHugePages(void* data, std::size_t bytes);

}  // namespace support

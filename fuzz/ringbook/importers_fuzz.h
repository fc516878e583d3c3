/*
 * Aborts the fuzz run when a reader returns more records than the caller's limit, or a name or
 * number longer than its dial-entry field may hold.
 */
#pragma once
// The checks every foreign-directory reader must pass on any bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialing/dial_entry.h"
#include "ringbook/foreign_directories.h"

inline void checkRecords(const std::vector<korv::ForeignRecord>& records, size_t most) {
  if (records.size() > most) std::abort();
  for (const korv::ForeignRecord& r : records) {
    if (r.name.size() > korv::fieldMaximum(korv::DialField::name)) std::abort();
    if (r.number.size() > korv::fieldMaximum(korv::DialField::number)) std::abort();
  }
}

/*
 * Builds the display texts of one row for the bare side of the list timings. Both public functions
 * read the row's columns by position and overwrite strings the caller may reuse from row to row,
 * which saves allocations.
 */
#include "bench/reports/BareTexts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// "yyyy-mm-dd?hh:nn:ss..." as "dd.mm.yyyy hh:nn:ss", the date alone at midnight.
void StampText(const char *value, std::string &text) {
  const size_t length = value ? std::strlen(value) : 0;
  // NULL gives an empty text, and anything shorter than date and time is passed on unchanged.
  if (length < 19) {
    text.assign(value ? value : "", length);
    return;
  }
  const bool midnight = std::memcmp(value + 11, "00:00:00", 8) == 0;
  // The array has no terminating zero, so assign is told the length: 10 for the date alone, 19
  // with the time.
  char shown[19] = {value[8],  value[9],  '.',      value[5],  value[6],  '.',       value[0],
                    value[1],  value[2],  value[3], ' ',       value[11], value[12], ':',
                    value[14], value[15], ':',      value[17], value[18]};
  text.assign(shown, midnight ? 10 : 19);
}

// Negative and unknown codes fall back to the first text, so texts must hold at least one entry.
const std::string &Code(const std::vector<std::string> &texts, long long code) {
  return texts[code >= 0 && size_t(code) < texts.size() ? size_t(code) : 0];
}

} // namespace

void CardActionTexts(const TBareRow &row, const TBareCodeTexts &codes, TBareRowTexts &texts) {
  char amount[32];
  const int length = std::snprintf(amount, sizeof amount, "%.2f", row.Number(5));
  if (char *point = std::strchr(amount, '.'))
    *point = codes.DecimalSeparator;
  StampText(row.Text(1), texts[0]);
  texts[1] = Code(codes.CardActionTypes, row.Integer(2));
  texts[1].append(" mit ").append(amount, size_t(length)).append(1, ' ').append(codes.Unit);
  texts[2] = row.IsNull(3) ? "-" : "X";
  texts[3] = Code(codes.CardActionStatuses, row.Integer(4));
  const char *notes = row.Text(6);
  texts[4] = notes ? notes : "";
}

// Fills only the first three texts; the other two keep what they held before.
void UserActionTexts(const TBareRow &row, const TBareCodeTexts &codes, TBareRowTexts &texts) {
  StampText(row.Text(1), texts[0]);
  texts[1] = Code(codes.UserActionTypes, row.Integer(2));
  const char *notes = row.Text(3);
  texts[2] = notes ? notes : "";
}

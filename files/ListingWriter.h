#pragma once
// Writes the listing as 8-bit text, one line per row, every line ended by CR LF.

#include "Listing.h"

#include <functional>
#include <string>
#include <string_view>

inline constexpr const char *SaveDialogTitle = "Please choose file to save";
inline constexpr const char *SaveFilterLabel = "listinf (*.lst)";
inline constexpr const char *SaveQuestionTitle = "Save listing";
inline constexpr const char *SaveQuestionText = "Include bytes?";

// The chosen name with ".lst" appended unless it already ends in the letters lst.
std::string ListingFileName(std::string_view chosenName);

// Appends one row's line, CR LF included: Adr, the bytes when asked for, Code, and " ; " with
// the remark when the remark holds anything but spaces.
void AppendListingLine(std::string &out, const ListingRow &row, bool includeBytes);

// The whole file's contents.
std::string ListingText(const Listing &rows, bool includeBytes);

// Writes `text` beside the file `name` under a temporary name and renames it over `name` once
// it is complete and on disk; through a link, the file it points to is replaced. Only a
// regular file is ever replaced. False, with nothing changed, on any failure.
bool ReplaceFile(const std::string &name, const std::string &text);

// Saves the listing under ListingFileName(chosenName). An empty listing writes nothing and
// leaves any file of that name alone. The file is replaced only once the new one is complete,
// so a failed save never damages an old listing; a failure is reported as "Error write:" and
// the name, and false is returned.
bool SaveListingFile(std::string_view chosenName, const Listing &rows, bool includeBytes,
                     const std::function<void(const std::string &message)> &showMessage);

// Fuzz target: initials of any text, and a name index built from the input's lines. GetInitials never
// throws and always gives UTF-8; the index holds each entry once, in order, and its search with no
// key lists every name.
#include "catalogue/NameIndex.h"
#include "catalogue/PinyinInitials.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ombrix;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(IsValidUtf8(GetInitials(text)));
    Check(IsValidUtf8(SearchKey(text)));

    NameIndex index;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        const bool added = index.Add(name);
        Check(!index.Add(name)); // never twice
        Check(!added || index.ContainsName(name));
        start = end + 1;
    }
    Check(index.Search("") == index.Names());
    for (const NameIndexEntry& entry : index.Entries())
        Check(GetInitials(entry.name) == entry.initials);
    for (const std::string& name : index.Names()) {
        // Typing a name's own initials finds it at least when they are plain upper-case letters.
        const std::string initials = GetInitials(name);
        if (!initials.empty() && initials == UpperAscii(initials) &&
            initials.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) {
            bool found = false;
            for (const std::string& hit : index.Search(initials))
                found = found || hit == name;
            Check(found);
        }
    }
    return 0;
}

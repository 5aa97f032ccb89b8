// The names a drop's text/uri-list yields, as DragQueryFileA hands them out.
#include "Windows.h"
#include "qt/FormWidget.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The names of the drop made from `list`; none when the list holds no local file.
Names NamesOf(const QByteArray& list) {
    // A null handle means the list yielded no local file, so there is nothing to query or release
    // and the result stays empty.
    const HDROP drop = NewDropFromUriList(list);
    Names names;
    if (drop == nullptr)
        return names;
    // Index 0xFFFFFFFF asks for the number of names instead of one of them.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With a null buffer the call returns the name's length without its terminating NUL, so
        // "/a" gives 2.
        std::string name(DragQueryFileA(drop, i, nullptr, 0), '\0');
        // The size passed counts the terminator, which lands on the string's own closing NUL;
        // passing size() alone would cut the last byte.
        DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
        names.push_back(name);
    }
    // The handle is released only after every name has been copied out.
    DragFinish(drop);
    return names;
}

TEST(DropParser, ReadsTheUriListLikeTheRfcs) {
    // In the escapes case %41 becomes A and %2f a slash, while the malformed %zz and %4 stay as
    // written.
    const struct {
        const char* what;
        QByteArray list;
        Names names;
    } cases[] = {
        {"lines ended by CR LF", "file:///a\r\nfile:///b\r\n", {"/a", "/b"}},
        {"lines ended by LF alone", "file:///a\nfile:///b\n", {"/a", "/b"}},
        {"lines ended by CR alone", "file:///a\rfile:///b\r", {"/a", "/b"}},
        {"line ends of all kinds mixed",
         "file:///a\rfile:///b\nfile:///c\r\nfile:///d",
         {"/a", "/b", "/c", "/d"}},
        {"empty lines of every ending", "\r\r\n\n\rfile:///a\r\n\r\n", {"/a"}},
        {"scheme in capitals", "FILE:///a\r\nFile:///b\r\nfIlE:/c\r\n", {"/a", "/b", "/c"}},
        {"localhost in any case", "file://LOCALHOST/a\r\nfile://LocalHost/b\r\n", {"/a", "/b"}},
        {"other hosts in any case", "file://elsewhere/a\r\nFILE://LOCALHOST.EXAMPLE/b\r\n", {}},
        {"other schemes in any case", "HTTP://example.org/a\r\nfiles:///b\r\nfil:///c\r\n", {}},
        {"comments", "# file:///a\r\n#file:///b\r\nfile:///c\r\n", {"/c"}},
        {"percent escapes to bytes, either case",
         "file:///%41%2f%c3%A9%ff%zz%4\r\n",
         {"/A/\xc3\xa9\xff%zz%4"}},
        {"a NUL byte names nothing", "file:///a%00b\r\nfile:///c\r\n", {"/c"}},
        {"a relative path names nothing", "file:a\r\nfile://localhost\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole vectors also checks order and count.
        EXPECT_EQ(NamesOf(c.list), c.names);
    }
}

} // namespace

/*
 * Checks BMessage as a container and as a flat byte form: typed fields with several items each,
 * lookups and their error codes, edits, copies, and reading back from memory or a stream.
 * EveryType() builds a reference message and ExpectEveryType() verifies it, so the same checks
 * apply to the original and to whatever was rebuilt from its bytes. Flat() turns a message into
 * bytes, which tests compare, cut short or patch at fixed offsets to see them refused. One test
 * also covers the texts of status codes.
 */
#include <DataIO.h>
#include <Message.h>
#include <Messenger.h>

#include "app/MessagePrivate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// One message with an item of every field type the programs use, in a known order.
BMessage EveryType()
{
    // The order of the fields matters: ExpectEveryType() lists the names in this order, and
    // MalformedBytesAreRefused computes byte offsets from the name of the first field.
    BMessage message('init');
    message.AddString("be:targetName", "Triangle");
    message.AddPoint("be:invokePoint", BPoint(500, 300));
    rgb_color color = {10, 20, 30, 200};
    message.AddData("be:value", B_RGB_COLOR_TYPE, &color, sizeof(color));
    message.AddInt64("when", 1234567890123LL);
    message.AddInt32("be:requestedValues", B_RGB_COLOR_TYPE);
    message.AddBool("be:initialValue", true);
    // The 7 bytes are the characters alone, without a terminator, so a reader has to use the size
    // it gets back.
    message.AddData("text/plain", B_MIME_TYPE, "#FF8000", 7);
    // The last argument says that the items are not of one fixed size, which lets 2 and 4 bytes
    // share the name.
    message.AddData("blob", B_RAW_TYPE, "ab", 2, false);
    message.AddData("blob", B_RAW_TYPE, "cdef", 4, false);
    message.AddFloat("float", 1.5f);
    message.AddRect("rect", BRect(1, 2, 3, 4));
    BMessage inner('innr');
    inner.AddInt32("x", 7);
    message.AddMessage("inner", &inner);
    message.AddMessenger("be:clientAddress", BMessenger());
    return message;
}

void ExpectEveryType(const BMessage& message)
{
    EXPECT_EQ(message.what, static_cast<uint32>('init'));
    EXPECT_STREQ(message.GetString("be:targetName"), "Triangle");
    BPoint point;
    ASSERT_EQ(message.FindPoint("be:invokePoint", &point), B_OK);
    EXPECT_EQ(point, BPoint(500, 300));
    const void* data;
    ssize_t size;
    ASSERT_EQ(message.FindData("be:value", B_RGB_COLOR_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    // The bytes are 10, 20, 30 and 200, the members of the color in their order in memory: red,
    // green, blue, alpha.
    EXPECT_EQ(memcmp(data, "\x0a\x14\x1e\xc8", 4), 0);
    EXPECT_EQ(message.GetInt64("when", 0), 1234567890123LL);
    EXPECT_EQ(message.GetInt32("be:requestedValues", 0), static_cast<int32>(B_RGB_COLOR_TYPE));
    EXPECT_TRUE(message.GetBool("be:initialValue"));
    ASSERT_EQ(message.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "#FF8000");
    // Index 1 is the longer second item; finding it depends on the size kept for the first.
    ASSERT_EQ(message.FindData("blob", B_RAW_TYPE, 1, &data, &size), B_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "cdef");
    float value;
    ASSERT_EQ(message.FindFloat("float", &value), B_OK);
    EXPECT_EQ(value, 1.5f);
    BRect rect;
    ASSERT_EQ(message.FindRect("rect", &rect), B_OK);
    EXPECT_EQ(rect, BRect(1, 2, 3, 4));
    BMessage inner;
    ASSERT_EQ(message.FindMessage("inner", &inner), B_OK);
    EXPECT_EQ(inner.what, static_cast<uint32>('innr'));
    EXPECT_EQ(inner.GetInt32("x", 0), 7);
    BMessenger messenger;
    EXPECT_EQ(message.FindMessenger("be:clientAddress", &messenger), B_OK);

    // Field order is kept: the n-th field of any type.
    const char* names[] = {
        "be:targetName",   "be:invokePoint",  "be:value", "when",  "be:requestedValues",
        "be:initialValue", "text/plain",      "blob",     "float", "rect",
        "inner",           "be:clientAddress"};
    // Twelve names for thirteen items: "blob" holds two but counts as one field. A field added to
    // EveryType() needs its name in the list and a higher limit here.
    for (int32 i = 0; i < 12; i++) {
        char* name;
        type_code type;
        ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, &type), B_OK);
        EXPECT_STREQ(name, names[i]);
    }
}

std::vector<char> Flat(const BMessage& message)
{
    // The buffer has exactly the size the message announces, so a wrong FlattenedSize() shows up
    // as a failed Flatten() or as extra bytes.
    std::vector<char> flat(static_cast<size_t>(message.FlattenedSize()));
    EXPECT_EQ(message.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    return flat;
}

} // namespace

TEST(Message, EveryFieldTypeSurvivesFlattenAndUnflatten)
{
    BMessage original = EveryType();
    ExpectEveryType(original);
    std::vector<char> flat = Flat(original);
    BMessage copy;
    ASSERT_EQ(copy.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    ExpectEveryType(copy);
    // The bytes are compared as well as the fields, so the copy must also keep the order and
    // layout of the original.
    EXPECT_EQ(Flat(copy), flat);

    BMallocIO stream;
    ssize_t written;
    ASSERT_EQ(original.Flatten(&stream, &written), B_OK);
    EXPECT_EQ(written, static_cast<ssize_t>(flat.size()));
    // Writing left the position at the end of the stream; without the rewind Unflatten() would
    // find nothing to read.
    stream.Seek(0, SEEK_SET);
    BMessage fromStream;
    ASSERT_EQ(fromStream.Unflatten(&stream), B_OK);
    ExpectEveryType(fromStream);
}

TEST(Message, DroppedMarkIsKeptByCopiesAndFlattening)
{
    BMessage message('PSTE');
    message.AddInt32("x", 1);
    // The drop point and the offset differ, so a copy that mixed them up would fail below.
    velmoor::MessageAccess::MarkDropped(message, BPoint(640, 480), BPoint(14, 14));
    BMessage copy(message);
    BMessage assigned;
    assigned = message;
    std::vector<char> flat = Flat(message);
    BMessage unflattened;
    ASSERT_EQ(unflattened.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    for (const BMessage* m : {&copy, &assigned, &unflattened}) {
        EXPECT_TRUE(m->WasDropped());
        BPoint offset;
        EXPECT_EQ(m->DropPoint(&offset), BPoint(640, 480));
        EXPECT_EQ(offset, BPoint(14, 14));
    }
    EXPECT_FALSE(BMessage('PSTE').WasDropped());
}

TEST(Message, GetInfoByTypeCountsFieldsOfThatTypeInOrder)
{
    BMessage message;
    rgb_color red = {255, 0, 0, 255};
    message.AddString("text/plain", "#FF0000");
    message.AddColor("first", red);
    message.AddInt32("count", 3);
    message.AddColor("second", red);
    char* name;
    type_code type;
    int32 count;
    ASSERT_EQ(message.GetInfo(B_RGB_COLOR_TYPE, 0, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, "first");
    EXPECT_EQ(type, B_RGB_COLOR_TYPE);
    EXPECT_EQ(count, 1);
    // The index counts only fields of the asked type: "second" is the fourth field of the message
    // but the color with index 1.
    ASSERT_EQ(message.GetInfo(B_RGB_COLOR_TYPE, 1, &name, &type), B_OK);
    EXPECT_STREQ(name, "second");
    // Two different errors: an index past the last color is a bad index, while a type that no
    // field has is a bad type.
    EXPECT_EQ(message.GetInfo(B_RGB_COLOR_TYPE, 2, &name, &type), B_BAD_INDEX);
    EXPECT_EQ(message.GetInfo(B_POINT_TYPE, 0, &name, &type), B_BAD_TYPE);
    EXPECT_EQ(message.CountNames(B_RGB_COLOR_TYPE), 2);
    EXPECT_EQ(message.CountNames(B_ANY_TYPE), 4);
}

TEST(Message, AddingAppendsAndErrorsNameTheFault)
{
    BMessage message;
    ASSERT_EQ(message.AddInt32("color_well", 1), B_OK);
    ASSERT_EQ(message.AddInt32("color_well", 2), B_OK);
    int32 count = 0;
    type_code type;
    ASSERT_EQ(message.GetInfo("color_well", &type, &count), B_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(message.AddString("color_well", "x"), B_BAD_TYPE);
    rgb_color color = {1, 2, 3, 4};
    ASSERT_EQ(message.AddData("fixed", B_RGB_COLOR_TYPE, &color, 4, true), B_OK);
    // The first item fixed the size at 4 bytes, so an item of 3 is refused.
    EXPECT_EQ(message.AddData("fixed", B_RGB_COLOR_TYPE, &color, 3, true), B_BAD_VALUE);

    int32 value;
    EXPECT_EQ(message.FindInt32("missing", &value), B_NAME_NOT_FOUND);
    // The items have indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(message.FindInt32("color_well", 2, &value), B_BAD_INDEX);
    EXPECT_EQ(message.FindInt64("color_well", reinterpret_cast<int64*>(&value)), B_BAD_TYPE);

    ASSERT_EQ(message.ReplaceInt32("color_well", 1, 20), B_OK);
    ASSERT_EQ(message.FindInt32("color_well", 1, &value), B_OK);
    EXPECT_EQ(value, 20);
    // The later item moves down: 20, just stored at index 1, is found at index 0 afterwards.
    ASSERT_EQ(message.RemoveData("color_well", 0), B_OK);
    ASSERT_EQ(message.FindInt32("color_well", 0, &value), B_OK);
    EXPECT_EQ(value, 20);
    ASSERT_EQ(message.RemoveName("color_well"), B_OK);
    EXPECT_FALSE(message.HasData("color_well"));
    EXPECT_EQ(message.RemoveName("color_well"), B_NAME_NOT_FOUND);

    message.AddString("s", "short");
    // The new text is longer than the old one, so the item has to grow in place of being
    // overwritten.
    ASSERT_EQ(message.ReplaceString("s", "a longer string"), B_OK);
    EXPECT_STREQ(message.GetString("s"), "a longer string");
}

// A count that no caller will reach must not make AddData reserve room for it: with the
// address space limited, such a reservation fails (and throws) at once.
TEST(Message, ItemCountGivenToAddDataIsOnlyAHint)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs an unlimited address space";
#endif
    long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    // The first number in statm is the total size of the process in pages.
    ASSERT_EQ(fscanf(statm, "%ld", &pages), 1);
    fclose(statm);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    // Leaves 512 MB above what the process uses now. That is plenty for the test, but room for
    // INT32_MAX items of 4 bytes, about 8 GB, cannot be had.
    limited.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (512u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);

    BMessage message;
    int32 value = 5;
    // Both start as errors, so a call that throws cannot leave a status that looks like success.
    status_t first = B_ERROR, second = B_ERROR;
    bool threw = false;
    try {
        first = message.AddData("n", B_INT32_TYPE, &value, sizeof(value), true, INT32_MAX);
        // A negative count is no more than a hint either, and the item is still added.
        second = message.AddData("n", B_INT32_TYPE, &value, sizeof(value), true, -7);
    } catch (...) {
        threw = true;
    }
    // Restored before any result is checked: a failing ASSERT returns from the function and would
    // leave the limit on for the tests that follow.
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_FALSE(threw);
    EXPECT_EQ(first, B_OK);
    EXPECT_EQ(second, B_OK);
    type_code type;
    int32 count = 0;
    ASSERT_EQ(message.GetInfo("n", &type, &count), B_OK);
    EXPECT_EQ(count, 2);
}

TEST(Message, MalformedBytesAreRefused)
{
    std::vector<char> flat = Flat(EveryType());
    BMessage message;
    // Every truncation fails.
    for (size_t length = 0; length < flat.size(); length++)
        EXPECT_NE(message.Unflatten(flat.data(), static_cast<ssize_t>(length)), B_OK) << length;

    struct Case
    {
        const char* what;
        // Byte 4 holds the total size, byte 32 the field count, and the first field starts at 36.
        // Its name "be:targetName" has 13 characters, so its item count lies at 36 + 6 + 13 = 55
        // and the size of its first item at 59.
        size_t offset;
        uint32 value;
    } cases[] = {
        {"magic", 0, 0x12345678},
        {"total size beyond the buffer", 4, 0x7fffffff},
        {"total size below the header", 4, 8},
        {"field count beyond the limit", 32, 100000},
        {"field count beyond the bytes", 32, 200},
        {"first item count of zero", 36 + 6 + strlen("be:targetName"), 0},
        {"first item count huge", 36 + 6 + strlen("be:targetName"), 0xffffffff},
        {"first item size huge", 36 + 10 + strlen("be:targetName"), 0xfffffff0},
    };
    for (const Case& c : cases) {
        std::vector<char> bad = flat;
        // Copied bytewise because an offset such as 55 is not aligned for a uint32. Each case
        // starts from intact bytes, so only one value is wrong at a time.
        memcpy(bad.data() + c.offset, &c.value, 4);
        EXPECT_NE(message.Unflatten(bad.data(), static_cast<ssize_t>(bad.size())), B_OK) << c.what;
    }

    // A string item without its terminator and a bool of two bytes break the type's rule.
    BMessage strings;
    strings.AddString("s", "abc");
    std::vector<char> badString = Flat(strings);
    // With a single string field, the last byte of the flat form is the terminator of "abc".
    badString.back() = 'x';
    EXPECT_EQ(message.Unflatten(badString.data(), static_cast<ssize_t>(badString.size())),
              B_BAD_DATA);

    // Garbage after a valid message is refused, not ignored.
    std::vector<char> trailing = Flat(strings);
    uint32 total;
    memcpy(&total, trailing.data() + 4, 4);
    // The stored total grows by the 3 bytes appended below, so it agrees with the buffer and the
    // refusal must come from the bytes left over after the last field.
    total += 3;
    memcpy(trailing.data() + 4, &total, 4);
    trailing.insert(trailing.end(), {'x', 'y', 'z'});
    EXPECT_EQ(message.Unflatten(trailing.data(), static_cast<ssize_t>(trailing.size())),
              B_BAD_DATA);

    // A failed unflatten leaves the message as it was.
    BMessage kept('keep');
    kept.AddInt32("x", 1);
    // Ten bytes end before the field count at byte 32, so the call fails before any field is read.
    EXPECT_NE(kept.Unflatten(flat.data(), 10), B_OK);
    EXPECT_EQ(kept.what, static_cast<uint32>('keep'));
    EXPECT_EQ(kept.GetInt32("x", 0), 1);
}

TEST(Message, StreamThatEndsEarlyIsRefused)
{
    std::vector<char> flat = Flat(EveryType());
    // An empty stream, one that ends before the first field at byte 36, and one that lacks only
    // the last byte.
    for (size_t length : {size_t(0), size_t(20), flat.size() - 1}) {
        // The cast selects the constructor for read-only memory.
        BMemoryIO stream(static_cast<const void*>(flat.data()), length);
        BMessage message;
        EXPECT_NE(message.Unflatten(&stream), B_OK) << length;
    }
}

TEST(Errors, TextsOfStatusCodes)
{
    // Status codes are negative, this one -2147483643 as an int32, while the system's errno values
    // are positive, so one strerror() can tell them apart.
    EXPECT_EQ(B_BAD_VALUE, static_cast<int32>(0x80000005));
    EXPECT_STREQ(strerror(B_OK), "No error");
    EXPECT_STREQ(strerror(B_PERMISSION_DENIED), "Permission denied");
    EXPECT_STREQ(strerror(B_ENTRY_NOT_FOUND), "No such file or directory");
    EXPECT_STREQ(strerror(B_BAD_VALUE), "Invalid Argument");
    // The system's own errno values keep their texts.
    EXPECT_STREQ(strerror(ENOENT), "No such file or directory");
    EXPECT_EQ(velmoor::StatusFromErrno(EACCES), B_PERMISSION_DENIED);
}

// Fields share the message's buffers, so a change to an early field moves every later one:
// edit the first fields after later ones exist and check that everything still reads back,
// directly and after a round trip through the flat form.
TEST(Message, EditingEarlierFieldsKeepsLaterOnesIntact)
{
    BMessage message('edit');
    message.AddString("strings", "one");
    message.AddInt32("numbers", 1);
    message.AddData("raw", B_RAW_TYPE, "xy", 2, false);
    message.AddString("tail", "end");

    // From here on every edit touches a field that has others behind it: items are appended, made
    // longer and removed while "tail" stays last.
    ASSERT_EQ(message.AddString("strings", "two"), B_OK);
    ASSERT_EQ(message.AddInt32("numbers", 2), B_OK);
    ASSERT_EQ(message.AddData("raw", B_RAW_TYPE, "zzz", 3, false), B_OK);
    ASSERT_EQ(message.ReplaceString("strings", 0, "a much longer first string"), B_OK);
    ASSERT_EQ(message.ReplaceInt32("numbers", 0, 10), B_OK);
    // Removes "xy", so "zzz" becomes item 0 and index 1 no longer exists.
    ASSERT_EQ(message.RemoveData("raw", 0), B_OK);

    // A failing ASSERT inside the lambda leaves only the lambda, not the test; step tells in the
    // output which message was being checked.
    auto check = [](const BMessage& m, const char* step) {
        const char* text;
        ASSERT_EQ(m.FindString("strings", 0, &text), B_OK) << step;
        EXPECT_STREQ(text, "a much longer first string") << step;
        ASSERT_EQ(m.FindString("strings", 1, &text), B_OK) << step;
        EXPECT_STREQ(text, "two") << step;
        int32 value;
        ASSERT_EQ(m.FindInt32("numbers", 1, &value), B_OK) << step;
        EXPECT_EQ(value, 2) << step;
        const void* data;
        ssize_t size;
        ASSERT_EQ(m.FindData("raw", B_RAW_TYPE, 0, &data, &size), B_OK) << step;
        EXPECT_EQ(std::string(static_cast<const char*>(data), size), "zzz") << step;
        EXPECT_EQ(m.FindData("raw", B_RAW_TYPE, 1, &data, &size), B_BAD_INDEX) << step;
        EXPECT_STREQ(m.GetString("tail"), "end") << step;
    };
    check(message, "edited");
    ASSERT_EQ(message.GetInt32("numbers", 0), 10);
    std::vector<char> flat = Flat(message);
    BMessage copy;
    ASSERT_EQ(copy.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    check(copy, "unflattened");

    // Removing a whole early field leaves the later ones where they were in field order.
    ASSERT_EQ(copy.RemoveName("strings"), B_OK);
    ASSERT_EQ(copy.RemoveName("numbers"), B_OK);
    char* name;
    type_code type;
    ASSERT_EQ(copy.GetInfo(B_ANY_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "raw");
    ASSERT_EQ(copy.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
    EXPECT_STREQ(name, "tail");
    EXPECT_STREQ(copy.GetString("tail"), "end");
    // The name was removed with its items 10 and 2, so this makes a new field whose item 0 is 5.
    ASSERT_EQ(copy.AddInt32("numbers", 5), B_OK);
    EXPECT_EQ(copy.GetInt32("numbers", 0), 5);
    // Flattened once more because the bytes now come from a message that has had whole fields
    // removed and one added again.
    std::vector<char> again = Flat(copy);
    BMessage last;
    ASSERT_EQ(last.Unflatten(again.data(), static_cast<ssize_t>(again.size())), B_OK);
    EXPECT_STREQ(last.GetString("tail"), "end");
    EXPECT_EQ(last.GetInt32("numbers", 0), 5);
}

namespace {

// Copies and assignments between messages with and without fields are independent of their
// source, and an emptied message takes fields again.
TEST(Message, CopiesOfEmptyAndFullMessagesAreIndependent)
{
    BMessage full('full');
    full.AddInt32("n", 7);
    full.AddString("s", "text");
    const BMessage empty('empt');
    struct Case
    {
        const char* name;
        const BMessage* from;
        const BMessage* onto; // null: copied, not assigned
    };
    const Case cases[] = {
        {"empty copied", &empty, nullptr},    {"full copied", &full, nullptr},
        {"empty onto empty", &empty, &empty}, {"empty onto full", &empty, &full},
        {"full onto empty", &full, &empty},   {"full onto full", &full, &full},
    };
    for (const Case& c : cases) {
        // With onto set, the copy first takes the fields of onto and is then assigned over. In
        // "empty onto full" it starts with "n" and "s" and must end with no fields at all.
        BMessage copy = c.onto != nullptr ? *c.onto : *c.from;
        if (c.onto != nullptr)
            copy = *c.from;
        EXPECT_EQ(copy.what, c.from->what) << c.name;
        EXPECT_EQ(copy.CountNames(B_ANY_TYPE), c.from->CountNames(B_ANY_TYPE)) << c.name;
        EXPECT_EQ(copy.IsEmpty(), c.from->IsEmpty()) << c.name;
        EXPECT_EQ(copy.GetInt32("n", -1), c.from->GetInt32("n", -1)) << c.name;
        // Changes the copy in both ways, a second item under "n" and a new field "b". The source
        // must still count 2 names if it is full and 0 if it is empty.
        copy.AddInt32("n", 8);
        copy.AddBool("b", true);
        EXPECT_EQ(c.from->CountNames(B_ANY_TYPE), c.from == &full ? 2 : 0) << c.name;
        EXPECT_FALSE(c.from->HasData("b")) << c.name;
    }
    // Checked after all the cases, since full served as a source or a starting point in most of
    // them.
    EXPECT_EQ(full.GetInt32("n", -1), 7);

    BMessage reused(full);
    // Empties only the copy; that full still has its "text" is checked below.
    EXPECT_EQ(reused.MakeEmpty(), B_OK);
    EXPECT_TRUE(reused.IsEmpty());
    EXPECT_FALSE(reused.HasData("s"));
    EXPECT_EQ(reused.AddString("s", "again"), B_OK);
    EXPECT_STREQ(reused.GetString("s", ""), "again");
    EXPECT_STREQ(full.GetString("s", ""), "text");

    // Nothing to find, replace or remove in a message without fields, and none made by asking.
    BMessage none('none');
    EXPECT_EQ(none.RemoveName("n"), B_NAME_NOT_FOUND);
    EXPECT_EQ(none.ReplaceInt32("n", 1), B_NAME_NOT_FOUND);
    EXPECT_EQ(none.RemoveData("n", 0), B_NAME_NOT_FOUND);
    EXPECT_FALSE(none.HasData("n"));
    // The failed calls above must not have created the field they asked for.
    EXPECT_TRUE(none.IsEmpty());
    BMessage unflattened;
    std::vector<char> flat(static_cast<size_t>(none.FlattenedSize()));
    ASSERT_EQ(none.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    // Starts with the fields of full, so an Unflatten() that only added fields would leave them
    // behind.
    BMessage filled(full);
    ASSERT_EQ(filled.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    EXPECT_EQ(filled.what, uint32('none'));
    EXPECT_TRUE(filled.IsEmpty()) << "unflattening a message without fields empties it";
}

} // namespace

/*
 * Turns a text definition, one statement to a line, into typed resources in a Definition and lists
 * there the files that were read. ReadDefinition makes a DefinitionReader, whose Read passes each
 * line through _Tokenize and then _Statement. Most statements reach _Add at once, but the version
 * and its descriptions wait in members until _Finish joins them, so their order in the text is
 * free. The first failure ends the run: _Fail keeps a message with path and line, and its false is
 * passed up to Read. Resources added before a failure stay in the caller's Definition.
 */
#include "Definition.h"

#include <Message.h>
#include <Resources.h>
#include <StorageDefs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace rescomp {

namespace {

// Applies to each file named by an icon or resource statement. A file of exactly this size is
// still accepted.
constexpr size_t kMaxResourceFileSize = 4 * 1024 * 1024;

// The quotes are stripped from a token's text, so the kind is all that tells the word name from
// the string "name".
enum class TokenKind
{
    kWord,
    kString,
    kCode
};

struct Token
{
    TokenKind kind;
    std::string text;
};

// Serves for one pass over one file, since the line number and the seen keywords are not reset.
// The Definition is borrowed and must outlive the reader.
class DefinitionReader
{
public:
    DefinitionReader(const std::string& path, Definition* definition)
        : fPath(path), fDefinition(definition)
    {
        size_t slash = path.rfind('/');
        // Files named in the definition are looked up from here. "res/app.def" gives "res" and a
        // bare "app.def" gives ".". "/app.def" gives an empty folder, which still works because
        // _ReadFile puts a slash after it.
        fFolder = slash == std::string::npos ? "." : path.substr(0, slash);
    }

    bool Read(std::string* error);

private:
    // Returns false so that callers can report and leave in one statement. A second call replaces
    // the first message, which the flags statement makes use of.
    bool _Fail(const std::string& what)
    {
        fError = fPath + ":" + std::to_string(fLine) + ": " + what;
        return false;
    }
    bool _Tokenize(const std::string& line, std::vector<Token>* tokens);
    bool _Statement(const std::vector<Token>& tokens);
    bool _Once(const std::string& keyword);
    bool _Number(const Token& token, int64 low, int64 high, int64* value);
    bool _String(const std::vector<Token>& tokens, size_t index, std::string* value);
    bool _ReadFile(const std::string& relative, std::string* content);
    bool _Add(type_code type, int32 id, std::string name, std::string data);
    bool _Finish();

    std::string fPath;
    std::string fFolder;
    Definition* fDefinition;
    std::string fError;
    // Raised before a line is handled, so messages count from 1.
    int fLine = 0;
    std::map<std::string, int> fSeen;

    // Being optional keeps "not given" apart from "given as an empty string": an empty description
    // still requires a version line.
    std::optional<version_info> fVersion;
    std::optional<std::string> fShortDescription;
    std::optional<std::string> fLongDescription;
    int fVersionLine = 0;
};

// Splits one line into tokens, so a string cannot run over a line end. Each branch leaves i just
// past what it consumed.
bool DefinitionReader::_Tokenize(const std::string& line, std::vector<Token>* tokens)
{
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The bar counts as a blank, so flags may be written as A|B or A B. Skipping '\r' lets
        // files with CRLF line ends through, since getline removes just the '\n'.
        if (c == ' ' || c == '\t' || c == '\r' || c == '|') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string text;
            // Starts after the opening quote and stops on the closing one, which is stepped over
            // after the loop. A '#' inside the quotes is ordinary text, as it never reaches the
            // comment branch.
            for (i++;; i++) {
                if (i >= line.size())
                    return _Fail("unterminated string");
                char s = line[i];
                if (s == '"')
                    break;
                if (s != '\\') {
                    text += s;
                    continue;
                }
                // Moves on to the escaped character. A backslash that ends the line has none, and
                // the string is then unterminated.
                if (++i >= line.size())
                    return _Fail("unterminated string");
                switch (line[i]) {
                case 'n':
                    text += '\n';
                    break;
                case 't':
                    text += '\t';
                    break;
                case '"':
                case '\\':
                    text += line[i];
                    break;
                default:
                    return _Fail(std::string("unknown escape \\") + line[i]);
                }
            }
            i++;
            tokens->push_back({TokenKind::kString, text});
        } else if (c == '\'') {
            size_t end = line.find('\'', i + 1);
            // end - i - 1 counts the characters between the quotes: for 'VICN' at the start of a
            // line, 5 - 0 - 1 = 4. CodeOf relies on there being exactly four.
            if (end == std::string::npos || end - i - 1 != 4)
                return _Fail("a type code is four characters in single quotes");
            tokens->push_back({TokenKind::kCode, line.substr(i + 1, 4)});
            i = end + 1;
        } else {
            size_t start = i;
            // A word ends at a blank, a bar or the start of another kind of token. The branches
            // above have already taken all those characters, so a word has at least one character
            // and the outer loop always advances.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '|' && line[i] != '#' && line[i] != '"' && line[i] != '\'')
                i++;
            tokens->push_back({TokenKind::kWord, line.substr(start, i - start)});
        }
    }
    return true;
}

// For keywords that may appear once. icon and resource don't call it, because they may be repeated
// with different ids; _Add guards those.
bool DefinitionReader::_Once(const std::string& keyword)
{
    auto [it, inserted] = fSeen.emplace(keyword, fLine);
    if (!inserted)
        return _Fail(keyword + " is given twice (first on line " + std::to_string(it->second) +
                     ")");
    return true;
}

// Accepts low and high themselves, and writes to value only on success.
bool DefinitionReader::_Number(const Token& token, int64 low, int64 high, int64* value)
{
    if (token.kind != TokenKind::kWord || token.text.empty())
        return _Fail("a number is expected, not \"" + token.text + "\"");
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 follows the prefix: "0x10" is 16, "010" is 8 and "10" is 10. Text left over, as in
    // "12a", is refused by the test on end.
    long long parsed = strtoll(token.text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return _Fail("\"" + token.text + "\" is not a number");
    if (parsed < low || parsed > high)
        return _Fail(token.text + " is out of range (" + std::to_string(low) + " to " +
                     std::to_string(high) + ")");
    *value = parsed;
    return true;
}

// The index may lie past the last token, so callers can ask for a string before they check the
// number of tokens.
bool DefinitionReader::_String(const std::vector<Token>& tokens, size_t index, std::string* value)
{
    if (index >= tokens.size() || tokens[index].kind != TokenKind::kString)
        return _Fail(tokens[0].text + ": a string in double quotes is expected");
    *value = tokens[index].text;
    return true;
}

// Relative names start from the definition's folder, not from the working directory. The path is
// added to the inputs only once the file has been read and found small enough.
bool DefinitionReader::_ReadFile(const std::string& relative, std::string* content)
{
    if (relative.empty())
        return _Fail("empty file name");
    std::string path = relative[0] == '/' ? relative : fFolder + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return _Fail("cannot read \"" + path + "\": " + strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof())
        return _Fail("cannot read \"" + path + "\"");
    *content = bytes.str();
    if (content->size() > kMaxResourceFileSize)
        return _Fail("\"" + path + "\" is too large for a resource");
    fDefinition->inputs.push_back(path);
    return true;
}

// A resource is identified by type and id together; the name plays no part. This also catches a
// resource statement that takes the place of a built-in one, such as 'MIMS' with id 1 beside a
// signature.
bool DefinitionReader::_Add(type_code type, int32 id, std::string name, std::string data)
{
    for (const velmoor::ResourceItem& item : fDefinition->resources) {
        if (item.type == type && item.id == id)
            return _Fail("a resource of this type and id is given twice");
    }
    fDefinition->resources.push_back({type, id, std::move(name), std::move(data)});
    return true;
}

// Needs at least four characters, which _Tokenize ensures for a code token. The first one lands in
// the highest byte, so 'MIMS' gives 0x4d494d53. The casts to unsigned char stop bytes above 0x7f
// from being sign-extended over the others.
type_code CodeOf(const std::string& text)
{
    return static_cast<type_code>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<type_code>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<type_code>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<type_code>(static_cast<unsigned char>(text[3]));
}

// Writes the lowest byte first whatever the host's byte order, so 6 becomes 06 00 00 00.
std::string Uint32Bytes(uint32 value)
{
    std::string bytes;
    for (int i = 0; i < 4; i++)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// Needs at least one token, which Read ensures by skipping empty lines. Each branch checks its
// whole statement before it adds or stores anything.
bool DefinitionReader::_Statement(const std::vector<Token>& tokens)
{
    const Token& keyword = tokens[0];
    if (keyword.kind != TokenKind::kWord)
        return _Fail("a statement begins with a keyword");
    const std::string& word = keyword.text;

    if (word == "signature") {
        std::string signature;
        if (!_Once(word) || !_String(tokens, 1, &signature))
            return false;
        if (tokens.size() != 2)
            return _Fail("signature takes one string");
        // A slash is required, but not at either end: "application/x-demo" passes, while "text/"
        // and "/x" do not.
        if (signature.size() >= static_cast<size_t>(B_MIME_TYPE_LENGTH) ||
            signature.find('/') == std::string::npos || signature.front() == '/' ||
            signature.back() == '/')
            return _Fail("\"" + signature + "\" is not a MIME type (supertype/subtype)");
        // The closing null is stored as part of the resource data.
        return _Add('MIMS', 1, "", signature + '\0');
    }

    if (word == "version") {
        if (!_Once(word))
            return false;
        if (tokens.size() != 4 || tokens[1].kind != TokenKind::kWord)
            return _Fail("version is MAJOR.MIDDLE.MINOR VARIETY INTERNAL");
        version_info version = {};
        unsigned major, middle, minor;
        char extra;
        // The trailing %c catches leftovers: "1.2.3" converts three items, "1.2.3b" four and "1.2"
        // two, so only exactly three is accepted.
        if (sscanf(tokens[1].text.c_str(), "%u.%u.%u%c", &major, &middle, &minor, &extra) != 3)
            return _Fail("version number \"" + tokens[1].text + "\" is not MAJOR.MIDDLE.MINOR");
        version.major = major;
        version.middle = middle;
        version.minor = minor;
        static const char* const kVarieties[] = {"development", "alpha",         "beta",
                                                 "gamma",       "golden_master", "final"};
        bool named = false;
        for (uint32 i = 0; i < 6; i++) {
            // The position in the table is the stored value, so "beta" gives 2. A word not found
            // there may still be that number itself, from 0 to 5.
            if (tokens[2].text == kVarieties[i]) {
                version.variety = i;
                named = true;
            }
        }
        int64 number;
        if (!named) {
            if (!_Number(tokens[2], 0, 5, &number))
                return false;
            version.variety = static_cast<uint32>(number);
        }
        if (!_Number(tokens[3], 0, UINT32_MAX, &number))
            return false;
        version.internal = static_cast<uint32>(number);
        // Kept for _Finish instead of added here, since a description may still follow. The line
        // is kept with it for error messages.
        fVersion = version;
        fVersionLine = fLine;
        return true;
    }

    if (word == "short_description" || word == "long_description") {
        std::string text;
        if (!_Once(word) || !_String(tokens, 1, &text))
            return false;
        if (tokens.size() != 2)
            return _Fail(word + " takes one string");
        size_t limit = word == "short_description" ? sizeof(version_info::short_info)
                                                   : sizeof(version_info::long_info);
        // A text as long as the field is refused, which leaves a byte for the null that ends it.
        if (text.size() >= limit)
            return _Fail(word + " is longer than " + std::to_string(limit - 1) + " bytes");
        (word == "short_description" ? fShortDescription : fLongDescription) = text;
        return true;
    }

    if (word == "flags") {
        if (!_Once(word))
            return false;
        if (tokens.size() < 2)
            return _Fail("flags needs at least one flag");
        uint32 flags = 0;
        int launchModes = 0;
        for (size_t i = 1; i < tokens.size(); i++) {
            std::string name = tokens[i].text;
            // The B_ prefix is optional, so B_BACKGROUND_APP and BACKGROUND_APP mean the same.
            if (name.rfind("B_", 0) == 0)
                name = name.substr(2);
            if (name == "SINGLE_LAUNCH" || name == "MULTIPLE_LAUNCH" ||
                name == "EXCLUSIVE_LAUNCH") {
                // Modes are counted because SINGLE_LAUNCH adds no bit: next to MULTIPLE_LAUNCH it
                // would leave no trace in flags. EXCLUSIVE_LAUNCH with BACKGROUND_APP gives 0x2 |
                // 0x4 = 0x6.
                launchModes++;
                flags |= name == "MULTIPLE_LAUNCH" ? 0x1 : name == "EXCLUSIVE_LAUNCH" ? 0x2 : 0;
            } else if (name == "BACKGROUND_APP") {
                flags |= 0x4;
            } else {
                int64 number;
                // Anything else must be a number. The message from _Number is replaced by one that
                // names the flag.
                if (!_Number(tokens[i], 0, UINT32_MAX, &number))
                    return _Fail("unknown flag \"" + tokens[i].text + "\"");
                flags |= static_cast<uint32>(number);
            }
        }
        if (launchModes > 1)
            return _Fail("flags name more than one launch mode");
        // Numbers escape the count of modes, so the bits are tested too: 1 together with
        // EXCLUSIVE_LAUNCH gives 3.
        if ((flags & 0x3) == 0x3)
            return _Fail("launch mode 3 does not exist");
        return _Add('APPF', 1, "", Uint32Bytes(flags));
    }

    if (word == "supported_types") {
        if (!_Once(word))
            return false;
        if (tokens.size() < 2)
            return _Fail("supported_types needs at least one type");
        BMessage types;
        for (size_t i = 1; i < tokens.size(); i++) {
            std::string type;
            if (!_String(tokens, i, &type))
                return false;
            // Unlike for the signature, no slash is demanded, so a bare supertype such as "text"
            // is accepted.
            if (type.empty() || type.size() >= static_cast<size_t>(B_MIME_TYPE_LENGTH) ||
                type.front() == '/' || type.back() == '/')
                return _Fail("\"" + type + "\" is not a MIME type");
            // Adding under the same name again extends a list, so the types keep the order in
            // which they were written.
            types.AddString("types", type.c_str());
        }
        // Flatten writes into a buffer the caller provides, so the string is first given its full
        // size.
        std::string flat(static_cast<size_t>(types.FlattenedSize()), '\0');
        if (types.Flatten(flat.data(), static_cast<ssize_t>(flat.size())) != B_OK)
            return _Fail("cannot flatten the supported types");
        return _Add('MSGG', 1, "", flat);
    }

    if (word == "icon") {
        int64 id;
        std::string file, data;
        if (tokens.size() != 3)
            return _Fail("icon is ID \"FILE\"");
        // Evaluated from left to right, so the file is opened only when the id and the name are in
        // order. The range makes the later cast to int32 lossless.
        if (!_Number(tokens[1], INT32_MIN, INT32_MAX, &id) || !_String(tokens, 2, &file) ||
            !_ReadFile(file, &data))
            return false;
        return _Add('VICN', static_cast<int32>(id), "", data);
    }

    if (word == "resource") {
        if (tokens.size() < 5 || tokens[1].kind != TokenKind::kCode)
            return _Fail("resource is 'TYPE' ID [name \"NAME\"] file \"FILE\" | string \"TEXT\"");
        int64 id;
        if (!_Number(tokens[2], INT32_MIN, INT32_MAX, &id))
            return false;
        // Index of the word file or string: 3 without a name, 5 after one.
        size_t next = 3;
        std::string name;
        if (tokens[next].text == "name" && tokens[next].kind == TokenKind::kWord) {
            if (!_String(tokens, next + 1, &name))
                return false;
            next += 2;
        }
        // The count is tested first, so tokens[next] is not read past the end. For example, 'ABCD'
        // 1 name "x" has five tokens and moves next to 5, where seven are needed.
        if (tokens.size() != next + 2 || tokens[next].kind != TokenKind::kWord)
            return _Fail("resource needs file \"FILE\" or string \"TEXT\"");
        std::string source, data;
        if (!_String(tokens, next + 1, &source))
            return false;
        if (tokens[next].text == "file") {
            if (!_ReadFile(source, &data))
                return false;
        } else if (tokens[next].text == "string") {
            // Text gets a closing null, while the bytes of a file are stored as they are.
            data = source + '\0';
        } else {
            return _Fail("resource needs file \"FILE\" or string \"TEXT\"");
        }
        return _Add(CodeOf(tokens[1].text), static_cast<int32>(id), name, data);
    }

    return _Fail("unknown keyword \"" + word + "\"");
}

// Runs after the last line, when it is known which of the version and its descriptions were given.
// With none of them it adds nothing.
bool DefinitionReader::_Finish()
{
    if ((fShortDescription || fLongDescription) && !fVersion)
        return _Fail("descriptions belong to a version: add a version line");
    if (!fVersion)
        return true;
    // If _Add finds that a resource statement has already taken this type and id, the message then
    // points to the version line and not to the last line of the file.
    fLine = fVersionLine;
    version_info version = *fVersion;
    // The structure began zeroed and _Statement limited the length, so the copy stays terminated
    // and the rest of the field is zero.
    if (fShortDescription)
        strncpy(version.short_info, fShortDescription->c_str(), sizeof(version.short_info) - 1);
    if (fLongDescription)
        strncpy(version.long_info, fLongDescription->c_str(), sizeof(version.long_info) - 1);
    std::string bytes;
    // Written field by field, so neither the host's byte order nor structure padding gets into the
    // data: five numbers make 20 bytes, followed by both text fields at their full fixed size.
    for (uint32 value :
         {version.major, version.middle, version.minor, version.variety, version.internal})
        bytes += Uint32Bytes(value);
    bytes.append(version.short_info, sizeof(version.short_info));
    bytes.append(version.long_info, sizeof(version.long_info));
    return _Add('APPV', 1, "", bytes);
}

bool DefinitionReader::Read(std::string* error)
{
    std::ifstream in(fPath);
    if (!in) {
        *error = fPath + ": cannot read: " + strerror(errno);
        return false;
    }
    // Recorded before parsing, so the definition itself is listed even when a statement in it
    // fails.
    fDefinition->inputs.push_back(fPath);
    std::string line;
    bool ok = true;
    while (ok && std::getline(in, line)) {
        fLine++;
        std::vector<Token> tokens;
        // A blank line or one with just a comment gives no tokens and must not reach _Statement,
        // which reads tokens[0].
        ok = _Tokenize(line, &tokens) && (tokens.empty() || _Statement(tokens));
    }
    if (ok)
        ok = _Finish();
    if (!ok)
        *error = fError;
    return ok;
}

} // namespace

// Adds to what the Definition already holds, and those resources take part in the check for
// duplicates. The error text is set only when the result is false.
bool ReadDefinition(const std::string& path, Definition* definition, std::string* error)
{
    DefinitionReader reader(path, definition);
    return reader.Read(error);
}

} // namespace rescomp

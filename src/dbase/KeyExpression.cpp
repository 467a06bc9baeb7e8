/*
 * Turns the text of a dBASE index key expression, checked against a table's field list, into a
 * tree of closures, then runs that tree on each record to build its index key. The Parser reads
 * one token ahead and descends through sums, terms and function calls. Each Node carries its value
 * type, the most characters it can give and flags worked out while parsing. compile() reads the
 * root's type to choose the key type and length, and notes whether the key is one field or a join
 * of fields and whether it can hold lower-case letters. evaluate() then pads text keys to that
 * length or turns numbers and dates into key bytes through index_key, so compile() must come
 * first.
 */
#include "KeyExpression.h"

#include "Error.h"
#include "IndexKey.h"
#include "MdxLayout.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace dbase {

namespace {

// The value a node gives; it decides which of the Node's three functions is set.
enum class Type { Text, Number, Date };

// ASCII only: used to compare field and function names without regard to case.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// dBASE's UPPER and LOWER: a..z, and with `ansi` the accented letters of code page 1252.
char changeCase(char ch, bool upper, bool ansi) {
    // Unsigned so that the comparisons with 0x80 and above hold where char is signed. The two
    // branches mirror each other: 0xE0 goes up to 0xC0 and back, 0x9A to 0x8A and back, and 0xFF
    // to 0x9F and back.
    const auto c = static_cast<unsigned char>(ch);
    if (upper) {
        if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
        if (!ansi) return ch;
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
        if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<char>(c - 16);
        if (c == 0xFF) return static_cast<char>(0x9F);
        return ch;
    }
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    if (!ansi) return ch;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<char>(c + 16);
    if (c == 0x9F) return static_cast<char>(0xFF);
    return ch;
}

// Right-aligns the text appended after `from` in `width` characters; asterisks when too wide.
void padOrStar(std::string& out, size_t from, int width) {
    const size_t have = out.size() - from;
    const auto w = static_cast<size_t>(width);
    // have counts the characters appended since from. With out "AB", from 2 and "123" appended, a
    // width of 5 inserts two spaces to give "AB  123", and a width of 2 gives "AB**".
    if (have > w)
        out.replace(from, have, w, '*');
    else
        out.insert(from, w - have, ' ');
}

// Widths of text add up along a sum; a huge one is refused at the end as too long a key, so it
// only has to stay clear of overflow on the way.
int addWidths(int a, int b) { return std::min(a + b, 1 << 24); }

// Returns an upper-cased copy and leaves the source untouched.
std::string upperName(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

} // namespace

// One node of the expression tree. Text nodes append their characters (at most `width`), number
// nodes give a double, date nodes a Date.
struct KeyExpression::Node {
    // Only the function that matches the type is set; the other two stay empty.
    Type type = Type::Text;
    int width = 0; // the most characters a text node gives
    std::function<void(const Record&, std::string&)> text;
    std::function<double(const Record&)> number;
    std::function<Date(const Record&)> date;
    bool noLowerCase = false;   // the text can hold no letter a..z
    bool constant = false;      // a number known without a record: a literal or a sum of them
    int plainField = -1;        // a bare field name
    std::vector<int> concatenatedFields; // the fields of field+field+..., when that is all it is
};

namespace {

using Node = KeyExpression::Node;
using NodePtr = std::shared_ptr<Node>;

// The grammar has no operator but "+", so a minus, a comparison or any other sign is refused when
// the text is read.
enum class TokenKind { Name, Number, String, LeftParen, RightParen, Comma, Plus, End };

// position is the offset where the token starts, after the blanks skipped before it.
struct Token {
    TokenKind kind;
    std::string text;
    size_t position;
};

// A recursive-descent parser with one token of lookahead in token_. The constructor reads the
// first token, so every parse method starts on the token it has to look at.
class Parser {
public:
    // source_ and fields_ refer to the caller's text and field list, so both must outlive the
    // Parser; compile() keeps both alive for as long as it runs.
    Parser(std::string_view source, const std::vector<FieldDef>& fields, bool ansiCase)
        : source_(source), fields_(fields), ansiCase_(ansiCase) {
        advance();
    }

    // The whole text must be one sum. In "Name City" the parse stops at City, which lands here as
    // an unexpected token.
    NodePtr parseAll() {
        NodePtr node = parseSum();
        if (token_.kind != TokenKind::End) fail("unexpected " + describe(token_));
        return node;
    }

    // field() appends to this once for each field name it resolves, in the order they are read; a
    // field named twice shows up twice.
    std::vector<int> usedFields;

private:
    // Every message quotes the whole expression. [[noreturn]] lets callers such as field() end on
    // a fail() without a return.
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("Invalid index expression " + std::string(1, '"') + std::string(source_) +
                    "\": " + what);
    }

    static std::string describe(const Token& t) {
        switch (t.kind) {
        case TokenKind::End: return "end of expression";
        case TokenKind::String: return "text '" + t.text + "'";
        default: return "'" + t.text + "'";
        }
    }

    // Reads one token at pos_ into token_, after skipping spaces and tabs.
    void advance() {
        while (pos_ < source_.size() && (source_[pos_] == ' ' || source_[pos_] == '\t')) ++pos_;
        const size_t start = pos_;
        if (pos_ >= source_.size()) {
            token_ = {TokenKind::End, "", start};
            return;
        }
        const char c = source_[pos_];
        auto isNameChar = [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                   ch == '_';
        };
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            while (pos_ < source_.size() && isNameChar(source_[pos_])) ++pos_;
            token_ = {TokenKind::Name, std::string(source_.substr(start, pos_ - start)), start};
        } else if ((c >= '0' && c <= '9') || c == '.') {
            while (pos_ < source_.size() &&
                   ((source_[pos_] >= '0' && source_[pos_] <= '9') || source_[pos_] == '.'))
                ++pos_;
            token_ = {TokenKind::Number, std::string(source_.substr(start, pos_ - start)), start};
        } else if (c == '"' || c == '\'' || c == '[') {
            // Text ends at the first closing character and has no escape, so 'it''s' reads as "it"
            // followed by a second text "s", which then fails as unexpected.
            const char close = c == '[' ? ']' : c;
            const size_t end = source_.find(close, pos_ + 1);
            if (end == std::string_view::npos) fail("text without its closing quote");
            token_ = {TokenKind::String, std::string(source_.substr(pos_ + 1, end - pos_ - 1)), start};
            pos_ = end + 1;
        } else {
            // Any other character is a token of its own, or a failure.
            ++pos_;
            switch (c) {
            case '(': token_ = {TokenKind::LeftParen, "(", start}; break;
            case ')': token_ = {TokenKind::RightParen, ")", start}; break;
            case ',': token_ = {TokenKind::Comma, ",", start}; break;
            case '+': token_ = {TokenKind::Plus, "+", start}; break;
            default: fail("unexpected character '" + std::string(1, c) + "'");
            }
        }
    }

    // Moves to the next token only when the current one is of the wanted kind.
    void expect(TokenKind kind, const char* what) {
        if (token_.kind != kind) fail(std::string("expected ") + what + " but found " + describe(token_));
        advance();
    }

    // A sum is one node over all its terms, however many: a chain of nodes, one per "+", would
    // make evaluating and freeing the key recurse once per term.
    NodePtr parseSum() {
        NodePtr first = parseTerm();
        if (token_.kind != TokenKind::Plus) return first;
        std::vector<NodePtr> terms{first};
        while (token_.kind == TokenKind::Plus) {
            advance();
            terms.push_back(parseTerm());
            // Every term must have the first one's type, and a date never joins: "A"+1 fails, and
            // so does Birth+Birth.
            if (terms.back()->type != first->type || first->type == Type::Date)
                fail("\"+\" cannot join a text, a number and a date");
        }
        // By this point all the terms share one type, text or number.
        return first->type == Type::Text ? textSum(std::move(terms)) : numberSum(std::move(terms));
    }

    // The sum's width is the total of its terms' widths. It is free of lower case only when every
    // term is. A bare field term adds its index to concatenatedFields, and a term that is itself a
    // join, such as (A+B) in (A+B)+C, adds its list, giving [A,B,C]. A literal or a call such as
    // UPPER(A) empties the list.
    NodePtr textSum(std::vector<NodePtr> terms) {
        auto n = std::make_shared<Node>();
        n->noLowerCase = true;
        bool onlyFields = true;
        for (const NodePtr& t : terms) {
            n->width = addWidths(n->width, t->width);
            n->noLowerCase = n->noLowerCase && t->noLowerCase;
            if (t->plainField >= 0)
                n->concatenatedFields.push_back(t->plainField);
            else if (!t->concatenatedFields.empty())
                n->concatenatedFields.insert(n->concatenatedFields.end(), t->concatenatedFields.begin(),
                                             t->concatenatedFields.end());
            else
                onlyFields = false;
        }
        if (!onlyFields) n->concatenatedFields.clear();
        n->text = [terms = std::move(terms)](const Record& r, std::string& out) {
            for (const NodePtr& t : terms) t->text(r, out);
        };
        return n;
    }

    // The sum stays a constant only when every term is, so LEFT(Item,10+5) is allowed and
    // LEFT(Item,Qty+5) is not. plainField stays -1, so STR( and evaluate() work with the double.
    NodePtr numberSum(std::vector<NodePtr> terms) {
        auto n = std::make_shared<Node>();
        n->type = Type::Number;
        n->constant = std::all_of(terms.begin(), terms.end(), [](const NodePtr& t) { return t->constant; });
        // Added in the order written, as the chain of "+" would.
        n->number = [terms = std::move(terms)](const Record& r) {
            double sum = terms.front()->number(r);
            for (size_t i = 1; i < terms.size(); ++i) sum += terms[i]->number(r);
            return sum;
        };
        return n;
    }

    // Each "(" of parentheses or of a call is one level of recursion here and in the compiled key.
    void enter() {
        if (++depth_ > KeyExpression::kMaxNesting)
            fail("parentheses and calls are nested deeper than " +
                 std::to_string(KeyExpression::kMaxNesting) + " levels");
    }

    // The token is copied into t before advance() replaces token_.
    NodePtr parseTerm() {
        const Token t = token_;
        switch (t.kind) {
        case TokenKind::LeftParen: {
            // The inner node itself is returned, so (Amount) keeps its plainField:
            // STR((Amount),8,2) still rounds the field's own digits.
            enter();
            advance();
            NodePtr inner = parseSum();
            expect(TokenKind::RightParen, "')'");
            --depth_;
            return inner;
        }
        case TokenKind::String: {
            advance();
            auto n = std::make_shared<Node>();
            // A literal's width is its length; text between quotes always fits its own width.
            n->width = static_cast<int>(t.text.size());
            n->noLowerCase = std::none_of(t.text.begin(), t.text.end(),
                                          [](char c) { return c >= 'a' && c <= 'z'; });
            n->text = [s = t.text](const Record&, std::string& out) { out += s; };
            return n;
        }
        case TokenKind::Number: {
            advance();
            // A token of bare dots or with two dots fails to parse here.
            const auto value = number_text::parse(t.text);
            if (!value) fail("bad number '" + t.text + "'");
            auto n = std::make_shared<Node>();
            n->type = Type::Number;
            n->constant = true;
            n->number = [v = *value](const Record&) { return v; };
            return n;
        }
        case TokenKind::Name: {
            advance();
            // A name followed by "(" is a call, and its name is upper-cased so that upper(x)
            // works; any other name is a field.
            if (token_.kind == TokenKind::LeftParen) {
                enter();
                advance();
                std::vector<NodePtr> args;
                // An empty argument list is allowed here, and arity() refuses it where the
                // function needs arguments.
                if (token_.kind != TokenKind::RightParen) {
                    args.push_back(parseSum());
                    while (token_.kind == TokenKind::Comma) {
                        advance();
                        args.push_back(parseSum());
                    }
                }
                expect(TokenKind::RightParen, "')'");
                --depth_;
                return call(upperName(t.text), args);
            }
            return field(t.text);
        }
        default: fail("unexpected " + describe(t));
        }
    }

    // Field names match without regard to ASCII case, and the first match wins. Only types C, N, F
    // and D can be part of a key; any other type fails.
    NodePtr field(const std::string& name) {
        const std::string wanted = upperName(name);
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (upperName(fields_[i].name) != wanted) continue;
            const FieldDef& f = fields_[i];
            const int index = static_cast<int>(i);
            usedFields.push_back(index);
            auto n = std::make_shared<Node>();
            n->plainField = index;
            switch (f.type) {
            case 'C':
                n->width = f.width;
                // The field's stored characters are appended as they are, and the node's width is
                // taken from the field definition.
                n->text = [index](const Record& r, std::string& out) { out += r.raw(index); };
                break;
            case 'N':
            case 'F':
                n->type = Type::Number;
                n->number = [index](const Record& r) { return r.number(index); };
                break;
            case 'D':
                n->type = Type::Date;
                n->date = [index](const Record& r) { return r.date(index); };
                break;
            default: fail("field " + f.name + " cannot be part of an index key");
            }
            return n;
        }
        // Reached only when no field has this name.
        fail("unknown field " + name);
    }

    // The whole-number value of a constant argument such as the 20 of LEFT(Item,20). It sets
    // the key's width, so it cannot depend on a record: LEFT(Item,Quantity+2) is refused, not
    // evaluated on an empty record.
    int constant(const std::vector<NodePtr>& args, size_t i, const std::string& fn, int fallback) {
        // fallback applies only when the argument is left out, as with the count of SUBSTR(.
        if (i >= args.size()) return fallback;
        const Node& a = *args[i];
        if (a.type != Type::Number || !a.constant)
            fail(fn + "( needs a number constant as argument " + std::to_string(i + 1));
        // A default Record is enough, because a constant node never reads its record.
        const double v = a.number(Record());
        // Only whole numbers from 0 to 255 pass: 2.5 fails, and so does 300.
        if (v < 0 || v > 255 || v != std::floor(v))
            fail(fn + "( argument " + std::to_string(i + 1) + " is out of range");
        return static_cast<int>(v);
    }

    // Example of the message: "SUBSTR( takes 2 to 3 arguments".
    void arity(const std::string& fn, const std::vector<NodePtr>& args, size_t least, size_t most) {
        if (args.size() < least || args.size() > most)
            fail(fn + "( takes " + std::to_string(least) +
                 (most > least ? " to " + std::to_string(most) : std::string()) + " arguments");
    }

    void argType(const std::string& fn, const NodePtr& arg, Type type) {
        if (arg->type != type)
            fail(fn + "( needs " +
                 (type == Type::Text ? "text" : type == Type::Number ? "a number" : "a date"));
    }

    // A text function's node; `from` is the text argument whose letter case it keeps (none for
    // functions whose result is digits and punctuation only).
    NodePtr textNode(const NodePtr& from, int width, std::function<void(const Record&, std::string&)> f) {
        auto n = std::make_shared<Node>();
        n->width = width;
        // With no text argument the result can hold no a..z, so the flag is true.
        n->noLowerCase = from ? from->noLowerCase : true;
        n->text = std::move(f);
        return n;
    }

    NodePtr call(const std::string& fn, const std::vector<NodePtr>& args) {
        // The width does not change. After UPPER the key has no a..z, even with ansi, whose extra
        // letters are not a..z, so the flag is set; after LOWER it is cleared.
        if (fn == "UPPER" || fn == "LOWER") {
            arity(fn, args, 1, 1);
            argType(fn, args[0], Type::Text);
            const NodePtr a = args[0];
            const bool upper = fn == "UPPER";
            const bool ansi = ansiCase_;
            NodePtr n = textNode(nullptr, a->width, [a, upper, ansi](const Record& r, std::string& out) {
                const size_t from = out.size();
                a->text(r, out);
                for (size_t i = from; i < out.size(); ++i) out[i] = changeCase(out[i], upper, ansi);
            });
            n->noLowerCase = upper;
            return n;
        }
        if (fn == "LEFT" || fn == "RIGHT") {
            arity(fn, args, 2, 2);
            argType(fn, args[0], Type::Text);
            const NodePtr a = args[0];
            // arity() has already demanded two arguments, so the fallback 0 is never used. The
            // width is the smaller of count and the argument's width: LEFT(Name,20) of a
            // 10-character field gives 10.
            const int count = constant(args, 1, fn, 0);
            const bool left = fn == "LEFT";
            // RIGHT erases from the front: with 10 characters and a count of 3 it drops the first
            // 7.
            return textNode(a, std::min(count, a->width), [a, count, left](const Record& r, std::string& out) {
                const size_t from = out.size();
                a->text(r, out);
                const size_t have = out.size() - from;
                const size_t keep = std::min(have, static_cast<size_t>(count));
                if (left)
                    out.resize(from + keep);
                else
                    out.erase(from, have - keep);
            });
        }
        if (fn == "SUBSTR") {
            arity(fn, args, 2, 3);
            argType(fn, args[0], Type::Text);
            const NodePtr a = args[0];
            // With start 3 and an argument of width 10, available is 8; a count of 5 makes the
            // width 5. A start past the argument's width gives a width of 0, and a key made of
            // that alone then fails the length check in compile().
            const int start = constant(args, 1, fn, 1);
            if (start < 1) fail("SUBSTR( starts at position 1 or later");
            const int available = std::max(0, a->width - start + 1);
            const int count = args.size() > 2 ? constant(args, 2, fn, 0) : available;
            return textNode(a, std::min(count, available), [a, start, count](const Record& r, std::string& out) {
                const size_t from = out.size();
                a->text(r, out);
                const size_t have = out.size() - from;
                // Both amounts are clamped, so a record whose text is shorter than the width gives
                // what is there and never reads past it.
                const size_t skip = std::min(have, static_cast<size_t>(start - 1));
                const size_t keep = std::min(have - skip, static_cast<size_t>(count));
                out.erase(from, skip);
                out.resize(from + keep);
            });
        }
        if (fn == "TRIM" || fn == "RTRIM" || fn == "LTRIM") {
            arity(fn, args, 1, 1);
            argType(fn, args[0], Type::Text);
            const NodePtr a = args[0];
            // TRIM and RTRIM both cut trailing blanks; only LTRIM cuts leading ones. The width
            // stays the argument's width, since nothing may be cut. In TRIM(A)+B the text of B
            // moves left, and evaluate() pads the key back to its length at the end.
            const bool leading = fn == "LTRIM";
            return textNode(a, a->width, [a, leading](const Record& r, std::string& out) {
                const size_t from = out.size();
                a->text(r, out);
                if (leading) {
                    size_t first = from;
                    while (first < out.size() && out[first] == ' ') ++first;
                    out.erase(from, first - from);
                } else {
                    size_t end = out.size();
                    while (end > from && out[end - 1] == ' ') --end;
                    out.resize(end);
                }
            });
        }
        if (fn == "STR") {
            arity(fn, args, 1, 3);
            argType(fn, args[0], Type::Number);
            const NodePtr a = args[0];
            // STR( defaults to 10 characters and no decimals.
            const int width = constant(args, 1, fn, 10);
            const int decimals = constant(args, 2, fn, 0);
            // The decimals must leave room for the point and at least one digit: STR(x,5,3) passes
            // and STR(x,5,4) fails.
            if (width < 1 || width > 20 || (decimals > 0 && decimals > width - 2))
                fail("STR( width or decimals out of range");
            if (a->plainField >= 0) {
                // A field's number is already decimal text: round that, not a binary double
                // (a stored 2.675 gives 2.68, as dBASE's decimal arithmetic does).
                const int field = a->plainField;
                return textNode(nullptr, width, [field, width, decimals](const Record& r, std::string& out) {
                    const size_t from = out.size();
                    // appendFixed rounds the stored text to the number of decimals, and padOrStar
                    // then right-aligns it in width or fills the width with asterisks.
                    number_text::appendFixed(r.raw(field), decimals, out);
                    const size_t have = out.size() - from;
                    if (have == 0) { // a blank number is 0
                        out.append(decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0");
                    }
                    padOrStar(out, from, width);
                });
            }
            // This path is for numbers that are computed rather than a bare field; when the value
            // does not fit, the whole width is filled with asterisks.
            return textNode(nullptr, width, [a, width, decimals](const Record& r, std::string& out) {
                // A number too wide for the key is shown as asterisks, as dBASE does.
                const auto s = number_text::formatForField(a->number(r), width, decimals);
                out.append(s ? *s : std::string(static_cast<size_t>(width), '*'));
            });
        }
        if (fn == "DTOS" || fn == "DTOC") {
            arity(fn, args, 1, 1);
            argType(fn, args[0], Type::Date);
            const NodePtr a = args[0];
            // DTOS gives the 8 characters of the storage form as they are.
            if (fn == "DTOS")
                return textNode(nullptr, 8, [a](const Record& r, std::string& out) {
                    out.append(a->date(r).toStorage());
                });
            // The dBASE default form MM/DD/YY.
            return textNode(nullptr, 8, [a](const Record& r, std::string& out) {
                const Date d = a->date(r);
                if (d.isEmpty()) {
                    out.append("  /  /  ");
                    return;
                }
                // Takes characters 5 and 6, then 7 and 8, then 3 and 4 of the storage form, with
                // slashes between them.
                const std::string s = d.toStorage();
                out.append(s, 4, 2).append(1, '/').append(s, 6, 2).append(1, '/').append(s, 2, 2);
            });
        }
        // Reached for any name that none of the branches above matches.
        fail("unknown function " + fn + "(");
    }

    std::string_view source_;
    const std::vector<FieldDef>& fields_;
    bool ansiCase_;
    size_t pos_ = 0;
    int depth_ = 0;
    // This placeholder is replaced by the constructor's first advance().
    Token token_{TokenKind::End, "", 0};
};

} // namespace

KeyExpression::KeyExpression() = default;
KeyExpression::~KeyExpression() = default;
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;

KeyExpression KeyExpression::compile(std::string_view text, const std::vector<FieldDef>& fields,
                                     bool ansiCase) {
    Parser parser(text, fields, ansiCase);
    NodePtr root = parser.parseAll();
    KeyExpression e;
    e.text_ = std::string(text);
    // A bare field, even in parentheses, gives that one field. A join of fields gives its list,
    // and anything else gives an empty list.
    e.fields_ = root->plainField >= 0 ? std::vector<int>{root->plainField} : root->concatenatedFields;
    // Only a text key can be free of case; for a number or date key this is always false.
    e.caseInsensitive_ = root->type == Type::Text && root->noLowerCase;
    switch (root->type) {
    case Type::Text:
        e.type_ = KeyType::Character;
        e.length_ = root->width;
        // Width is a maximum worked out while parsing, so a width of 0 from SUBSTR( or LEFT(x,0),
        // or a sum longer than kMaxKeyLength, is refused here rather than when a key is built.
        if (e.length_ < 1 || e.length_ > kMaxKeyLength)
            throw Error("Index expression \"" + e.text_ + "\" gives keys of " +
                        std::to_string(e.length_) + " characters; the most is " +
                        std::to_string(kMaxKeyLength));
        break;
    case Type::Number:
        e.type_ = KeyType::Numeric;
        e.length_ = mdx::kNumericKeyLength;
        break;
    case Type::Date:
        e.type_ = KeyType::Date;
        e.length_ = mdx::kDateKeyLength;
        break;
    }
    // The root is moved into the object, and the children live on through the shared_ptrs its
    // closures hold.
    e.root_ = std::make_unique<Node>(std::move(*root));
    return e;
}

void KeyExpression::evaluate(const Record& record, std::string& key) const {
    // The key is rebuilt from empty on each call, so one string can be reused for every record.
    key.clear();
    switch (type_) {
    case KeyType::Character:
        root_->text(record, key);
        // resize pads text made shorter by TRIM or a short field with spaces, and cuts anything
        // longer than length_, so every key of the index has the same length.
        key.resize(static_cast<size_t>(length_), ' ');
        break;
    case KeyType::Numeric:
        // A field's own digits where there is one: exact, as dBASE's decimal numbers are.
        key = root_->plainField >= 0 ? index_key::numericFromText(record.raw(root_->plainField))
                                     : index_key::numericFromValue(root_->number(record));
        break;
    case KeyType::Date: key = index_key::dateKey(root_->date(record)); break;
    }
}

// Gives the key's value as a double: the number itself, or a date's Julian day number with 0 for
// an empty date. A text key gives 0.
double KeyExpression::evaluateNumber(const Record& record) const {
    if (type_ == KeyType::Numeric) return root_->number(record);
    if (type_ == KeyType::Date) {
        const Date d = root_->date(record);
        return d.isEmpty() ? 0 : julianDay(d.year, d.month, d.day);
    }
    return 0;
}

// Integer arithmetic throughout: a is 1 for January and February, which counts them as the last
// months of the year before so that the year starts in March. Year 2000, month 1, day 1: a=1,
// y=6799, m=10, so 1+306+2481635+1699-67+16-32045 = 2451545.
double julianDay(int year, int month, int day) {
    // Proleptic Gregorian calendar to Julian day number.
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

} // namespace dbase

// Agreement with Python's json module (a second, independent JSON implementation):
//   - what the writer produces is byte for byte what json.dumps produces for the same
//     value (compact separators, ensure_ascii=False; sorted keys for free values);
//   - the text reader accepts exactly the documents that json.loads accepts (NaN and
//     Infinity refused there too), on a generated corpus of valid and broken documents.
// Two deliberate differences are kept out of the corpus: json.loads takes numbers
// beyond the double range (as infinity) and lone surrogate escapes, which these forms
// refuse ("number out of range", "lone leading surrogate in hex escape").
#include "helpers.hpp"
#include "protocol/envelope.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace vellumo::share {
namespace {

namespace fs = std::filesystem;

// Builds random messages and JSON documents from fixed seeds, writes them to a temporary folder
// and has a Python script judge them. Gen makes the values for the messages and also steers
// valid_doc() and broken_doc(), so one more or one fewer draw changes what comes after it. Scratch
// owns the folder and deletes it when the test ends. A file has to be closed before run_python()
// starts, because the script reads it from disk.
class Scratch {
public:
    // The process id keeps test processes that run at the same time out of each other's folder.
    Scratch() : dir_(fs::temp_directory_path() / ("vellumo-share-py-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    fs::path path(const char* name) const { return dir_ / name; }

private:
    fs::path dir_;
};

// The script is wrapped in single quotes, so it must contain none, and the path goes in unquoted,
// so it must not contain spaces.
std::string run_python(const std::string& script, const fs::path& input) {
    const std::string cmd = std::string(VELLUMO_PYTHON) + " -c '" + script + "' " + input.string();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    // Adding the status to the output makes a crashed script fail the caller's comparison. It is
    // the raw wait status, so on Linux an exit code of 1 shows as 256.
    if (rc != 0) out += "\n[python exit " + std::to_string(rc) + "]";
    return out;
}

class Gen {
public:
    // The engine gives the same numbers everywhere for one seed, but the distribution in pick()
    // may differ between standard libraries, and the corpus with it.
    explicit Gen(unsigned seed) : rng_(seed) {}
    // Gives 0 to n - 1. n must be at least 1, since 0 - 1 wraps round to the largest size_t.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string text() {
        // Mixes characters that need escaping with ones that must stay as they are, such as DEL,
        // U+2028 and two- to four-byte UTF-8. Each piece is complete UTF-8, so any joining of them
        // is valid too.
        static const char* pieces[] = {"a", "Z", " ", "\"", "\\", "/", "\n", "\t", "\r", "\b", "\f", "\x01", "\x1f",
                                       "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xe2\x80\xa8", "0",
                                       "{", "]", ":", ","};
        std::string s;
        const std::size_t n = pick(8);
        for (std::size_t i = 0; i < n; ++i) s += pieces[pick(std::size(pieces))];
        return s;
    }
    std::uint64_t u64() {
        switch (pick(4)) {
        case 0: return pick(10);
        // One of the three largest 64-bit values, which neither a signed integer nor a double can
        // hold exactly, apart from rounding.
        case 1: return 18446744073709551615u - pick(3);
        default: return rng_();
        }
    }
    Bytes bytes() {
        Bytes b(pick(12));
        for (auto& x : b) x = static_cast<std::uint8_t>(rng_());
        return b;
    }
    FreeValue free(int depth = 0) {
        // Below depth 4 all seven kinds can come up. From depth 4 on, pick(5) leaves only the
        // scalars, which ends the recursion.
        switch (depth > 3 ? pick(5) : pick(7)) {
        case 0: return nullptr;
        case 1: return pick(2) == 1;
        case 2: return u64();
        // Gives -1 to -1,000,000. The cast comes before the minus because negating an unsigned
        // value would wrap round.
        case 3: return -static_cast<std::int64_t>(pick(1000000)) - 1;
        case 4: return text();
        case 5: {
            FreeValue a = FreeValue::array();
            for (std::size_t i = pick(4); i > 0; --i) a.push_back(free(depth + 1));
            return a;
        }
        default: {
            FreeValue o = FreeValue::object();
            // text() can return the same key twice; the later value then replaces the earlier one,
            // so the object may have fewer members than were drawn.
            for (std::size_t i = pick(4); i > 0; --i) o[text()] = free(depth + 1);
            return o;
        }
        }
    }
    Command command() {
        switch (pick(8)) {
        case 0: return cmd::Whoami{};
        case 1: return cmd::CatchUp{u64()};
        // Braced lists are evaluated from left to right, so these draws happen in a fixed order;
        // the arguments of an ordinary call have no such guarantee.
        case 2: return cmd::SaveDocument{text(), u64(), bytes()};
        case 3: return cmd::PutMarkup{text(), text(), u64(), free(), text()};
        case 4: {
            cmd::CheckIn c{text(), u64(), bytes(), {}, text()};
            for (std::size_t i = pick(3); i > 0; --i) c.markup.push_back(free());
            return c;
        }
        case 5: return cmd::RestoreVersion{text(), u64(), u64(), text()};
        case 6: return cmd::AddDocument{text(), bytes()};
        default: return cmd::HoldMarkup{text(), text(), text()};
        }
    }
    Response response() {
        switch (pick(6)) {
        case 0: return resp::Whoami{Actor{-static_cast<std::int64_t>(pick(5)), text(), Role::Viewer, pick(2) == 1}};
        case 1: {
            News n{u64(), pick(2) == 1, {}};
            // The two notices differ in their last field, one with text and one with nullopt, so
            // both forms of the optional are written.
            n.notices.push_back(Notice{u64(), What{What::Kind::DocumentChanged, text(), u64(), 0, text()}});
            n.notices.push_back(Notice{u64(), What{What::Kind::CheckoutChanged, text(), 0, 0, std::nullopt}});
            return resp::NewsBatch{n};
        }
        case 2: return resp::Documents{{DocumentRow{text(), text(), text(), u64(), std::nullopt, u64(), text(), std::nullopt}}};
        case 3: return resp::Item{MarkItem{text(), u64(), free(), std::nullopt}};
        case 4: return resp::Version{u64(), bytes()};
        default: return resp::Done{};
        }
    }

private:
    std::mt19937_64 rng_;
};

// json.dumps of json.loads of each line (keys in their given order, or sorted for the
// free values) must give the line back unchanged.
TEST(SharePython, WriterOutputIsByteEqualToJsonDumps) {
    Scratch scratch;
    Gen gen(11);
    // Binary mode, so that the bytes reach Python without newline translation.
    std::ofstream records(scratch.path("records.txt"), std::ios::binary);
    std::ofstream frees(scratch.path("free.txt"), std::ios::binary);
    for (int i = 0; i < 400; ++i) {
        // One record to a line works because a newline inside a string is written as an escape.
        records << serialize_request(Request{gen.u64(), gen.command()}) << '\n';
        records << serialize_reply(Reply{gen.u64(), gen.response()}) << '\n';
        std::string out;
        Writer w(out);
        w.free(gen.free());
        frees << out << '\n';
    }
    // Closing writes out what is still buffered; otherwise Python could miss the last lines.
    records.close();
    frees.close();
    // Splits on "\n" and not with splitlines(), which would also break at an unescaped U+2028. The
    // [:-1] drops the empty piece after the last newline. The second pass reads free.txt and sorts
    // the keys.
    const std::string check = R"(import json,sys
bad = 0
for sort in (False, True):
    name = sys.argv[1].replace("records.txt", "free.txt") if sort else sys.argv[1]
    for line in open(name, "rb").read().decode("utf-8").split("\n")[:-1]:
        again = json.dumps(json.loads(line), ensure_ascii=False, separators=(",", ":"), sort_keys=sort)
        if again != line:
            bad += 1
            print(repr(line)); print(repr(again))
print("mismatches", bad))";
    EXPECT_EQ(run_python(check, scratch.path("records.txt")), "mismatches 0\n");
}

// Documents built from pieces, then broken in the ways a peer or a bad file breaks them.
std::string valid_doc(Gen& g, int depth = 0) {
    // Includes the awkward but valid forms: -0, an exponent with a plus sign, 2^64, which is one
    // past the largest unsigned 64-bit integer, and an escaped surrogate pair.
    static const char* scalars[] = {"null", "true", "false", "0", "-0", "12", "-7", "1.5", "-0.25", "1e5", "2E-3",
                                    "6.02e+23", "18446744073709551616", "\"\"", "\"a\\\"b\"", "\"\\u00e9\\ud83d\\ude00\"",
                                    "\"\xc3\xa9\"", "\"\\/\\b\\f\\n\\r\\t\""};
    // Half the draws are scalars, a quarter arrays and a quarter objects. Past depth 3 only
    // scalars are left, so the nesting ends.
    const std::size_t kind = depth > 3 ? 0 : g.pick(4);
    const char* ws[] = {"", " ", "\n", "\t", "\r\n "};
    auto w = [&] { return std::string(ws[g.pick(std::size(ws))]); };
    if (kind <= 1) return scalars[g.pick(std::size(scalars))];
    std::string s;
    const std::size_t n = g.pick(4);
    if (kind == 2) {
        s = "[" + w();
        for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + w() + valid_doc(g, depth + 1) + w();
        return s + "]";
    }
    s = "{" + w();
    // With just k0, k1 and k2 to choose from, objects often repeat a key, which both readers have
    // to accept.
    for (std::size_t i = 0; i < n; ++i)
        s += (i ? "," : "") + w() + "\"k" + std::to_string(g.pick(3)) + "\"" + w() + ":" + w() + valid_doc(g, depth + 1);
    return s + w() + "}";
}

// The result may still be valid, for example when a space is inserted or "12" is cut to "1".
// Python's verdict, not the way a document was made, decides what is expected.
std::string broken_doc(Gen& g) {
    std::string d = valid_doc(g);
    static const char* inserts[] = {",", "]", "}", ":", "\"", "\\", "NaN", "Infinity", "-Infinity", "01", "1.", ".5",
                                    "+1", "1e", "'a'", "tru", "nul", "/*c*/", "\x01", "\xff", "\xc3", "\xed\xa0\x80",
                                    "\\x", "\\u12", " ", "[", "{"};
    switch (g.pick(4)) {
    case 0:  // truncated
        // The new length is at most one less than the old, so something is always cut off,
        // possibly in the middle of a UTF-8 sequence.
        if (!d.empty()) d.resize(g.pick(d.size()));
        break;
    case 1:  // something inserted
        // The + 1 allows the position after the last byte as well.
        d.insert(g.pick(d.size() + 1), inserts[g.pick(std::size(inserts))]);
        break;
    case 2:  // a byte removed
        if (!d.empty()) d.erase(g.pick(d.size()), 1);
        break;
    default:  // a trailing comma or a second value
        d += g.pick(2) ? " 1" : ",";
        break;
    }
    return d;
}

TEST(SharePython, AcceptanceAgreesWithJsonLoads) {
    Scratch scratch;
    Gen gen(5);
    std::vector<std::string> docs;
    for (int i = 0; i < 1500; ++i) docs.push_back(valid_doc(gen));
    for (int i = 0; i < 3500; ++i) docs.push_back(broken_doc(gen));
    {
        std::ofstream out(scratch.path("corpus.bin"), std::ios::binary);
        for (const auto& d : docs) {
            // A length goes before each document because a document can contain newlines or any
            // broken bytes, so no separator would do. The script reads the four bytes as
            // little-endian, and they are written in the machine's own order.
            const std::uint32_t n = static_cast<std::uint32_t>(d.size());
            out.write(reinterpret_cast<const char*>(&n), 4);
            out.write(d.data(), n);
        }
    }
    // Prints "0" for refused, "1" for accepted and "x" for a value that loads but cannot be
    // written back. The first dumps catches infinities and the second lone surrogates. Objects are
    // kept as lists of pairs, because a dict would drop the earlier value of a repeated key and
    // hide a problem in it.
    const std::string verdicts = run_python(R"(import json,struct,sys
data = open(sys.argv[1], "rb").read()
def refuse(name): raise ValueError(name)
out = []
i = 0
while i < len(data):
    (n,) = struct.unpack("<I", data[i:i+4]); doc = data[i+4:i+4+n]; i += 4 + n
    try:
        v = json.loads(doc.decode("utf-8"), parse_constant=refuse, object_pairs_hook=list)
    except Exception:
        out.append("0"); continue
    try:
        json.dumps(v, allow_nan=False).encode("utf-8"); json.dumps(v, ensure_ascii=False).encode("utf-8")
        out.append("1")
    except Exception:
        out.append("x")
print("".join(out)))", scratch.path("corpus.bin"));
    // One character for each document and the newline from print. The loop below indexes by
    // document, so it must not run on a shorter string.
    ASSERT_EQ(verdicts.size(), docs.size() + 1) << verdicts;
    std::size_t accepted = 0, disagreements = 0;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        bool ours = true;
        try {
            read_text(docs[i], [](Cursor& c) { return c.read_free(); });
        } catch (const FormError&) {
            // Only FormError counts as a refusal; another exception leaves the loop and fails the
            // test.
            ours = false;
        }
        accepted += ours;
        if (verdicts[i] == 'x') {
            // Python took an infinity or a lone surrogate; these forms refuse both.
            EXPECT_FALSE(ours) << docs[i];
            continue;
        }
        if (ours != (verdicts[i] == '1')) {
            ++disagreements;
            // The document may hold invalid UTF-8, on which dump() throws by default; the replace
            // handler and ASCII output keep the message printable.
            ADD_FAILURE() << "python " << verdicts[i] << " for " << nlohmann::json(docs[i]).dump(-1, ' ', true,
                                                                                          nlohmann::json::error_handler_t::replace);
        }
    }
    EXPECT_EQ(disagreements, 0u);
    // The corpus exercises both sides.
    EXPECT_GT(accepted, 1500u);
    // With 5,000 documents this asks for more than 1,000 refusals, so a reader that accepted
    // everything would fail.
    EXPECT_LT(accepted, docs.size() - 1000);
}

}  // namespace
}  // namespace vellumo::share

// Test documents, made at test time: small hand-written PDFs (objects as
// text, put in order by qpdf) and qpdf's encryption of them; and the real
// programs as oracles (qpdf --check, --requires-password, --show-encryption,
// --json; pdftoppm).
#pragma once

#include "tools/process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline std::string as_text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
inline Bytes as_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A folder of the test's own, removed at the end.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellumo-test-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path write(const std::string& name, const Bytes& b) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return dir / name;
    }
    Bytes read(const std::string& name) const {
        std::ifstream f(dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
};

inline vellumo::tools::ProgramRun run(const std::string& program, const std::vector<std::string>& args) {
    return vellumo::tools::run_program(program, args, {.timeout = std::chrono::minutes(5)});
}

// A stream object's body with its Length.
inline std::string stream(const std::string& dict_inner, const std::string& data) {
    return "<< " + dict_inner + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Objects numbered from 1 in the order given, the catalog first; the trailer's
// extra entries (beside Root and Size) in `trailer_extra`. qpdf rebuilds the
// cross-reference table.
inline Bytes make_pdf(const std::vector<std::string>& objects, const std::string& trailer_extra = "") {
    std::string text = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    for (std::size_t i = 0; i < objects.size(); ++i)
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    text +=
        "trailer\n<< /Root 1 0 R /Size " + std::to_string(objects.size() + 1) + " " + trailer_extra + " >>\n%%EOF\n";
    Scratch s;
    s.write("in.pdf", as_bytes(text));
    const auto r = run("qpdf", {"--preserve-unreferenced", (s.dir / "in.pdf").string(), (s.dir / "out.pdf").string()});
    EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 3) << r.err;
    return s.read("out.pdf");
}

// The objects (numbered from 1) as written, with a cross-reference table of
// our own: for documents that qpdf would refuse to rewrite.
inline Bytes raw_pdf(const std::vector<std::string>& objects, const std::string& trailer = "/Root 1 0 R") {
    std::string text = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = text.size();
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        std::string n = std::to_string(o);
        text += std::string(10 - n.size(), '0') + n + " 00000 n \n";
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer + " >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return as_bytes(text);
}

// A one-page document whose page tree is `levels` Pages nodes deep, each the
// only kid of the one above, written with object streams by qpdf.
inline Bytes deep_page_tree_pdf(int levels) {
    std::string text = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    for (int i = 0; i < levels; ++i) {
        const int n = 2 + i;
        text += std::to_string(n) + " 0 obj\n<< /Type /Pages /Count 1 /Kids [" + std::to_string(n + 1) + " 0 R]" +
                (i ? " /Parent " + std::to_string(n - 1) + " 0 R" : "") + " >>\nendobj\n";
    }
    const int page = 2 + levels;
    text += std::to_string(page) + " 0 obj\n<< /Type /Page /Parent " + std::to_string(page - 1) +
            " 0 R /MediaBox [0 0 200 200] >>\nendobj\n";
    text += "trailer\n<< /Root 1 0 R /Size " + std::to_string(page + 1) + " >>\n%%EOF\n";
    Scratch s;
    s.write("in.pdf", as_bytes(text));
    const auto r =
        run("qpdf", {"--object-streams=generate", (s.dir / "in.pdf").string(), (s.dir / "out.pdf").string()});
    EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 3) << r.err;
    return s.read("out.pdf");
}

// A document of `n` pages, each with its MediaBox width 100 + page number,
// so that tests can tell the pages apart; the page tree has the pages under
// one intermediate node when `nested`.
inline Bytes pages_pdf(int n, const std::string& catalog_extra = "", const std::string& page_extra = "") {
    std::vector<std::string> objs;
    objs.push_back("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
    std::string kids;
    for (int i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objs.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (int i = 0; i < n; ++i) {
        objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(101 + i) + " 200] /Contents " +
                       std::to_string(4 + 2 * i) + " 0 R " + page_extra + " >>");
        objs.push_back(stream("", "0 0 1 rg 10 10 50 50 re f"));
    }
    return make_pdf(objs);
}

// The widths of the pages' MediaBoxes in order, read by qpdf --json.
inline nlohmann::json qpdf_json(const Bytes& doc, const std::vector<std::string>& extra = {}) {
    Scratch s;
    s.write("d.pdf", doc);
    std::vector<std::string> args{"--json=2"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((s.dir / "d.pdf").string());
    const auto r = run("qpdf", args);
    return nlohmann::json::parse(r.out);
}

// The value of every object as qpdf --json writes it: "obj:N G R" → value.
inline std::map<std::string, nlohmann::json> json_objects(const Bytes& doc,
                                                          const std::vector<std::string>& extra = {}) {
    const auto j = qpdf_json(doc, extra);
    std::map<std::string, nlohmann::json> out;
    for (const auto& [k, v] : j["qpdf"][1].items()) out[k] = v;
    return out;
}

inline std::vector<int> page_widths(const Bytes& doc) {
    const auto j = qpdf_json(doc);
    const auto objs = j["qpdf"][1];
    std::vector<int> out;
    for (const auto& page : j["pages"]) {
        const auto& v = objs["obj:" + page["object"].get<std::string>()]["value"];
        out.push_back(static_cast<int>(v["/MediaBox"][2].get<double>()));
    }
    return out;
}

// The document as qpdf --qdf --object-streams=disable writes it: every
// stream decompressed, every object on its own, for searching as text.
inline Bytes qdf(const Bytes& doc) {
    Scratch s;
    s.write("d.pdf", doc);
    run("qpdf", {"--qdf", "--object-streams=disable", (s.dir / "d.pdf").string(), (s.dir / "q.pdf").string()});
    return s.read("q.pdf");
}

// qpdf --check: exit status 0 and no warnings.
inline ::testing::AssertionResult qpdf_checks(const Bytes& doc, const std::string& password = "") {
    Scratch s;
    s.write("d.pdf", doc);
    std::vector<std::string> args{"--check"};
    if (!password.empty()) args.push_back("--password=" + password);
    args.push_back((s.dir / "d.pdf").string());
    const auto r = run("qpdf", args);
    if (r.exit_status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "qpdf --check: " << r.exit_status << "\n" << r.out << r.err;
}

// qpdf --requires-password: 0 needs one, 2 not encrypted, 3 encrypted without one.
inline int requires_password(const Bytes& doc) {
    Scratch s;
    s.write("d.pdf", doc);
    return run("qpdf", {"--requires-password", (s.dir / "d.pdf").string()}).exit_status;
}

inline std::string show_encryption(const Bytes& doc, const std::string& password) {
    Scratch s;
    s.write("d.pdf", doc);
    return run("qpdf", {"--show-encryption", "--password=" + password, (s.dir / "d.pdf").string()}).out;
}

// qpdf --encrypt with the method's arguments ("40", "128 --use-aes=n", ...).
inline Bytes qpdf_encrypt(const Bytes& doc, const std::string& user, const std::string& owner,
                          const std::vector<std::string>& method) {
    Scratch s;
    s.write("in.pdf", doc);
    std::vector<std::string> args{"--allow-weak-crypto", "--encrypt", user, owner};
    args.insert(args.end(), method.begin(), method.end());
    args.push_back("--");
    args.push_back((s.dir / "in.pdf").string());
    args.push_back((s.dir / "out.pdf").string());
    const auto r = run("qpdf", args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return s.read("out.pdf");
}

// The first page rendered by pdftoppm at 36 dpi as PPM bytes.
inline Bytes render(const Bytes& doc) {
    Scratch s;
    s.write("d.pdf", doc);
    const auto r =
        run("pdftoppm", {"-r", "36", "-f", "1", "-l", "1", (s.dir / "d.pdf").string(), (s.dir / "p").string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    for (const auto& e : std::filesystem::directory_iterator(s.dir))
        if (e.path().extension() == ".ppm") return s.read(e.path().filename().string());
    return {};
}

// Forms that each draw the next one twice, `levels` deep: 2^levels drawings
// from a file of a few kilobytes.
inline Bytes fan_out_pdf(int levels) {
    std::vector<std::string> objs{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << /F 5 0 R "
        ">> >> >>",
        stream("", "/F Do")};
    for (int i = 0; i < levels; ++i) {
        const int next = 6 + i;
        objs.push_back(i + 1 == levels ? stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0 0 1 1 re f")
                                       : stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                                                "/Resources << /XObject << /G " +
                                                    std::to_string(next) + " 0 R >> >>",
                                                "/G Do 1 0 0 1 0.001 0 cm /G Do"));
    }
    return make_pdf(objs);
}

// A page whose graphics state is saved `depth` times over.
inline Bytes nested_saves_pdf(int depth) {
    std::string content;
    for (int i = 0; i < depth; ++i) content += "q\n";
    content += "0 0 10 10 re f\n";
    for (int i = 0; i < depth; ++i) content += "Q\n";
    return make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>", stream("", content)});
}

}  // namespace fixtures

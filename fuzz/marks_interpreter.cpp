// The page marks interpreter on any content: the input is split at the lines
// "%%form" into the page's content and the contents of two forms, put into a
// small document whose resources name both forms (one paints itself, both may
// paint each other), a picture, graphics states and optional content with a
// hidden group, and a second, empty page. Every page listing must finish within
// the interpreter's bounds; the optimiser's measure of what drawing costs stays
// within its figures' caps; then the first marks listed are deleted, moved,
// repeated and copied to the second page (each on a fresh copy of the
// document), and the edited file must load again. Each input stays cheap so
// that a run tries thousands: forms paint each other only where the input says
// so, and one change is tried on one fresh copy: an edit of one of the first
// marks, or a copy of them to the second page, chosen by the input.
#include "marks/copy_marks.hpp"
#include "marks/page_edits.hpp"
#include "marks/page_objects.hpp"
#include "pdf/drawing_cost.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

using namespace vellumo;

namespace {

std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

pdf::Bytes document(const std::vector<std::string>& parts) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 2 2] ";
    const std::string resources =
        "<< /XObject << /Fm0 5 0 R /Fm1 6 0 R /Im0 7 0 R >> /ExtGState << /G0 << /ca 0 /CA 0.5 /LW 3 >> >> "
        "/Properties << /P0 9 0 R /P1 10 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> "
        ">>";
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [9 0 R 10 0 R] /D << /OFF [10 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R 11 0 R] /Count 2 /Resources 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>",
        stream("", parts[0]),
        stream(form + "/Resources << /XObject << /Fm0 5 0 R /Fm1 6 0 R /Im0 7 0 R >> >>", parts[1]),
        stream(form, parts[2]),
        stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x"),
        resources,
        "<< /Type /OCG /Name (a) >>",
        "<< /Type /OCG /Name (b) >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
    };
    std::string text = "%PDF-1.7\n";
    for (std::size_t i = 0; i < objects.size(); ++i)
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    text += "trailer\n<< /Root 1 0 R /Size " + std::to_string(objects.size() + 1) + " >>\n%%EOF\n";
    return pdf::Bytes(text.begin(), text.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 2) {
        const auto at = input.find("\n%%form\n", start);
        if (at == std::string::npos) break;
        parts.push_back(input.substr(start, at - start));
        start = at + 8;
    }
    parts.push_back(input.substr(start));
    // A form the input does not write paints a square, not the other form.
    while (parts.size() < 3) parts.push_back("0 0 1 1 re f");

    const pdf::Bytes bytes = document(parts);
    std::vector<marks::PageMark> listed;
    try {
        auto d = pdf::Document::load(bytes);
        for (const auto& page : d.pages()) {
            const auto marks = marks::read_page_marks_body(d, page);
            if (marks.objects.size() > marks::kMarkLimit) __builtin_trap();
            if (marks.stats.painted_objects < marks.objects.size()) __builtin_trap();
            (void)marks::to_json(marks).dump();
            if (listed.empty()) listed = marks.objects;
            const auto ops = pdf::parse_content(pdf::page_content(page));
            std::unordered_set<std::size_t> all;
            for (std::size_t i = 0; i < ops.size(); ++i) all.insert(i);
            const auto text = marks::track_text(ops, all);
            for (std::size_t i = 0; i < ops.size(); ++i)
                if (!text.has(i)) __builtin_trap();
        }
        const auto cost = pdf::drawing_cost(d);
        if (cost.operations > pdf::kMaxDrawingOperations + 1 || cost.form_drawings > pdf::kMaxFormDrawings + 1 ||
            cost.saved_states > pdf::kMaxSavedStates + 1)
            __builtin_trap();
    } catch (const pdf::Error&) {
    } catch (const app::CommandError&) {
    }
    if (listed.size() > 2) listed.resize(2);
    if (listed.empty()) return 0;
    const std::size_t choice = size % (listed.size() * 3 + 1);  // edit kind of a mark, or the copy

    // The change, on a fresh copy of the document: refused with the editor's
    // texts or written as a file that loads again.
    auto attempt = [&](const auto& change) {
        try {
            auto d = pdf::Document::load(bytes);
            const auto pages = d.pages();
            if (pages.size() < 2) return;
            change(d, pages);
            (void)pdf::Document::load(d.save());
        } catch (const pdf::Error&) {
        } catch (const app::CommandError&) {
        }
    };
    if (choice < listed.size() * 3) {
        const auto& m = listed[choice / 3];
        const std::vector<marks::PageEdit::Kind> kinds =
            m.kind == "text" ? std::vector{marks::PageEdit::Kind::Delete, marks::PageEdit::Kind::MoveText,
                                           marks::PageEdit::Kind::CopyText}
                             : std::vector{marks::PageEdit::Kind::Delete, marks::PageEdit::Kind::Transform,
                                           marks::PageEdit::Kind::Duplicate};
        marks::PageEdit e;
        e.kind = kinds[choice % 3];
        e.op_start = m.op_start;
        e.op_end = m.op_end;
        e.matrix = marks::Matrix{1, 0, 0, 1, 5, -3};
        e.ctm = m.ctm;
        e.dx = 4;
        e.dy = -2;
        attempt([&](pdf::Document& d, const std::vector<pdf::Object>& pages) {
            marks::apply_page_edits(d, pages.at(0), m.stream_id, {e});
        });
    } else {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
        for (const auto& m : listed)
            if (m.stream_id == listed[0].stream_id) ranges.emplace_back(m.op_start, m.op_end);
        attempt([&](pdf::Document& d, const std::vector<pdf::Object>& pages) {
            marks::copy_marks_to_page_body(d, pages.at(0), listed[0].stream_id, ranges, pages.at(1),
                                           marks::Matrix{1, 0, 0, 1, 10, 10});
        });
    }
    return 0;
}

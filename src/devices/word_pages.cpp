/*
 * Turns page-anchored pieces of an OpenDocument text into paragraph-anchored ones, one paragraph
 * per page. word_pages_odt opens the package in memory with libzip, unpacks content.xml, passes it
 * through rewrite_content and puts the result back under the same name. rewrite_content edits the
 * libxml2 tree in place: it first collects the pieces by page, then adjusts the styles, then
 * appends the paragraphs. The new package can be read from its source only after the archive has
 * been closed, so the order of the libzip calls matters. Failures raised here go through fail.
 */
#include "devices/word_pages.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vellumo::devices {

namespace {

constexpr const char* kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char* kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr const char* kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr const char* kFoNs = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
constexpr const char* kPageStyle = "VellumoPageStart";

[[noreturn]] void fail(const std::string& why) {
    throw std::runtime_error("the imported document could not be read: " + why);
}

const xmlChar* x(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Compares the namespace's address, not its prefix, so a file that binds another prefix to it
// still matches. Null and non-element nodes give false.
bool is(const xmlNode* n, const char* ns, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, x(ns)) &&
           xmlStrEqual(n->name, x(name));
}

// Looks at direct children only and accepts a null parent, so calls can be nested and a gap at any
// level comes out as null.
xmlNode* child(xmlNode* parent, const char* ns, const char* name) {
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (is(c, ns, name)) return c;
    return nullptr;
}

// A missing attribute and an empty one both give "". libxml2 hands out a copy, which has to be
// released with xmlFree.
std::string attribute(xmlNode* n, const char* ns, const char* name) {
    xmlChar* v = xmlGetNsProp(n, x(name), x(ns));
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// The result belongs to the document and must not be freed. New nodes and attributes point to it,
// so it has to be declared on the root, where it is in scope for all of them.
xmlNs* namespace_of(xmlDoc* doc, xmlNode* root, const char* href) {
    xmlNs* ns = xmlSearchNsByHref(doc, root, x(href));
    if (!ns) fail(std::string("no namespace ") + href);
    return ns;
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// The rewrite of content.xml (see the header).
std::string rewrite_content(const std::string& content, std::size_t at_least,
                            const std::function<void(std::size_t, std::size_t)>& on_page) {
    // NOBLANKS drops whitespace-only nodes and NONET keeps the parser off the network. The cast to
    // int holds because the caller refuses content above 256 MiB.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(content.data(), static_cast<int>(content.size()), "content.xml",
                                                       nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    if (!doc) fail("content.xml is not well-formed");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* text = child(child(root, kOfficeNs, "body"), kOfficeNs, "text");
    xmlNode* styles = child(root, kOfficeNs, "automatic-styles");
    if (!text || !styles) fail("content.xml has no text body");
    xmlNs* text_ns = namespace_of(doc.get(), root, kTextNs);
    xmlNs* style_ns = namespace_of(doc.get(), root, kStyleNs);
    xmlNs* fo_ns = namespace_of(doc.get(), root, kFoNs);

    // The page-anchored pieces, by page, in the order of the file.
    constexpr long kMostPages = 100000;
    // The map is sorted by page number, so its last key is the highest page in use, and each
    // vector keeps the file's order.
    std::map<long, std::vector<xmlNode*>> pages;
    for (xmlNode* c = text->children; c;) {
        // Fetched before the piece is unlinked, since unlinking clears its next pointer and would
        // end the walk early.
        xmlNode* next = c->next;
        if (c->type == XML_ELEMENT_NODE && attribute(c, kTextNs, "anchor-type") == "page") {
            const long page = std::strtol(attribute(c, kTextNs, "anchor-page-number").c_str(), nullptr, 10);
            // strtol gives 0 for a missing or unreadable number, so such a piece stays where it
            // was. The upper bound keeps one huge number from producing that many paragraphs.
            if (page >= 1 && page <= kMostPages) {
                xmlUnlinkNode(c);
                xmlSetNsProp(c, text_ns, x("anchor-type"), x("paragraph"));
                if (xmlAttr* number = xmlHasNsProp(c, x("anchor-page-number"), x(kTextNs))) xmlRemoveProp(number);
                // From here until the paragraphs are built the piece hangs in no tree. Its page
                // cannot exceed the last one laid out below, so the loop reaches it and attaches
                // it again.
                pages[page].push_back(c);
            }
        }
        c = next;
    }
    const long wanted = static_cast<long>(std::min<std::size_t>(at_least, kMostPages));
    // With nothing anchored to a page and at most one page wanted, the original text goes back
    // byte for byte and on_page is not called.
    if (pages.empty() && wanted <= 1) return content;

    // Positions stay measured from the page.
    for (xmlNode* s = styles->children; s; s = s->next) {
        // This covers the graphic styles among the automatic ones, whether or not a moved piece
        // uses them.
        if (!is(s, kStyleNs, "style") || attribute(s, kStyleNs, "family") != "graphic") continue;
        if (xmlNode* g = child(s, kStyleNs, "graphic-properties")) {
            xmlSetNsProp(g, style_ns, x("vertical-pos"), x("from-top"));
            xmlSetNsProp(g, style_ns, x("vertical-rel"), x("page"));
            xmlSetNsProp(g, style_ns, x("horizontal-pos"), x("from-left"));
            xmlSetNsProp(g, style_ns, x("horizontal-rel"), x("page"));
        }
    }
    // The break before the paragraph is what starts a new page. The zero margins keep these helper
    // paragraphs from adding space of their own.
    xmlNode* page_style = xmlNewChild(styles, style_ns, x("style"), nullptr);
    xmlSetNsProp(page_style, style_ns, x("name"), x(kPageStyle));
    xmlSetNsProp(page_style, style_ns, x("family"), x("paragraph"));
    xmlNode* props = xmlNewChild(page_style, style_ns, x("paragraph-properties"), nullptr);
    xmlSetNsProp(props, fo_ns, x("break-before"), x("page"));
    xmlSetNsProp(props, fo_ns, x("margin-top"), x("0in"));
    xmlSetNsProp(props, fo_ns, x("margin-bottom"), x("0in"));

    // One paragraph per page up to the last, blank pages included (and those
    // after the last page with anything on it, up to the PDF's count).
    const long last = std::max(pages.empty() ? 1L : pages.rbegin()->first, wanted);
    for (long page = 1; page <= last; ++page) {
        xmlNode* p = xmlNewChild(text, text_ns, x("p"), nullptr);
        // The first paragraph needs no break, so N pages take N - 1 of them.
        if (page > 1) xmlSetNsProp(p, text_ns, x("style-name"), x(kPageStyle));
        // Indexing a blank page adds an empty vector, which is harmless. xmlAddChild gives the
        // piece back to the tree, which frees it with the document.
        for (xmlNode* piece : pages[page]) xmlAddChild(p, piece);
        if (on_page) on_page(static_cast<std::size_t>(page), static_cast<std::size_t>(last));
    }

    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &out, &size, "UTF-8");
    if (!out) fail("content.xml could not be written");
    std::string written(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
    xmlFree(out);
    return written;
}

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

std::string zip_error_text(zip_error_t* e) {
    // The text may live inside the error object, so it is copied before zip_error_fini releases
    // it.
    std::string s = zip_error_strerror(e);
    zip_error_fini(e);
    return s;
}

}  // namespace

Bytes word_pages_odt(const Bytes& odt, std::size_t at_least,
                     const std::function<void(std::size_t, std::size_t)>& on_page) {
    zip_error_t error;
    zip_error_init(&error);
    // The source holds the package and, once the archive is closed, its new bytes.
    // A copy of its own that libzip frees (it frees the first buffer once the
    // archive is written, whoever owns it).
    void* copy = std::malloc(odt.size() ? odt.size() : 1);
    // An empty package still asks for one byte, as malloc(0) may return null and would pass for a
    // lack of memory here.
    if (!copy) fail("out of memory");
    std::memcpy(copy, odt.data(), odt.size());
    std::unique_ptr<zip_source_t, SourceFree> source(zip_source_buffer_create(copy, odt.size(), 1, &error));
    if (!source) {
        // The source takes over the copy only when it is created, so on failure it is still ours
        // to free.
        std::free(copy);
        fail(zip_error_text(&error));
    }
    zip_t* archive = zip_open_from_source(source.get(), 0, &error);
    if (!archive) fail(zip_error_text(&error));
    // An opened archive takes over the caller's reference and drops it when closed. This extra one
    // keeps the source alive for reading the new bytes; without it they would be gone after
    // zip_close.
    zip_source_keep(source.get());
    auto discard = [&] { zip_discard(archive); };

    zip_stat_t st;
    zip_stat_init(&st);
    // The size is checked before memory is set aside for it, so an oversized entry is refused by
    // its stated length alone.
    if (zip_stat(archive, "content.xml", 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (256u << 20)) {
        discard();
        fail("the package has no content.xml");
    }
    std::string content(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* file = zip_fopen(archive, "content.xml", 0);
    const zip_int64_t read = file ? zip_fread(file, content.data(), content.size()) : -1;
    if (file) zip_fclose(file);
    if (read != static_cast<zip_int64_t>(content.size())) {
        discard();
        fail("content.xml could not be unpacked");
    }
    std::string rewritten;
    try {
        rewritten = rewrite_content(content, at_least, on_page);
    } catch (...) {
        discard();
        throw;
    }
    // Held until the archive is written.
    auto held = std::make_unique<std::string>(std::move(rewritten));
    zip_source_t* part = zip_source_buffer(archive, held->data(), held->size(), 0);
    // Once added, the part belongs to the archive; it is freed here only when adding failed. The
    // error text is copied before discard because it belongs to the archive too.
    if (!part || zip_file_add(archive, "content.xml", part, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (part) zip_source_free(part);
        const std::string why = zip_strerror(archive);
        discard();
        fail(why);
    }
    // Only now does libzip read the held text and write the package. A failed close leaves the
    // archive open, so it must still be discarded.
    if (zip_close(archive) != 0) {
        const std::string why = zip_strerror(archive);
        discard();
        fail(why);
    }

    Bytes out;
    if (zip_source_open(source.get()) != 0) fail("the rewritten package could not be read");
    std::uint8_t buf[1 << 16];
    for (zip_int64_t n; (n = zip_source_read(source.get(), buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    zip_source_close(source.get());
    return out;
}

}  // namespace vellumo::devices

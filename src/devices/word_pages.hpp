// LibreOffice's PDF import made fit for the Word formats.
//
// The import (writer_pdf_import) gives an OpenDocument text whose every text
// box, picture and shape is anchored to its page ("page" anchors, with the
// page's number). The Word formats have no such anchor: exported as they are,
// every box lands on the first page, drawn over each other. word_pages_odt
// gives each page of the import a paragraph of its own, the first of a page
// after a page break, and anchors that page's boxes to it, positioned from the
// page as before; exported from there, each page stays a page with its words
// in their place.
//
// Any thread; nothing is shared.
#pragma once

#include "app/reply.hpp"

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace vellumo::devices {

using app::Bytes;

// The package with its content.xml rewritten as above; the other parts are
// kept as they are. Throws std::runtime_error when the package or its
// content cannot be read ("the imported document could not be read: {why}").
// The document has at least `pages` pages (the PDF's count: blank pages at its
// end hold nothing the import could anchor to them). `on_page` hears each page
// laid out, as page n of N.
Bytes word_pages_odt(const Bytes& odt, std::size_t pages = 0,
                     const std::function<void(std::size_t page, std::size_t pages)>& on_page = {});

}  // namespace vellumo::devices

// The rows of the document-tool commands: get_pdf_info, delete_pdf_page,
// rotate_pdf_page, extract_pdf_pages, merge_pdfs (run at once),
// write_turned_pdf_file (page_tools.hpp's turned_document, then the file
// replaced atomically; answers true, or false having written nothing), and
// is_pdf_encrypted, decrypt_pdf, encrypt_pdf, inspect_pdf_forms,
// scan_pdf_security, sanitize_pdf (bodies on the blocking pool).
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::pdf {

void register_pdf_commands(app::CommandTable& table);

}  // namespace vellumo::pdf

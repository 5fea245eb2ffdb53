// The rows of the external-device commands: printing (print_pdf,
// list_printers), text recognition (is_ocr_available, list_ocr_languages,
// run_ocr), scanning (is_scanner_available, list_scanners, scan_image,
// scan_device_options) and document conversions (convert_document_to_pdf,
// convert_pdf_to_document, check_document_converter, convert_text_to_pdf,
// is_libreoffice_available).
//
// Every one of them waits on a program or on the print scheduler, so all run
// their bodies on the blocking pool, never on the window's thread.
//
// Documents: an argument that carries one takes a byte array or Base64 text,
// told apart by the value's type; the conversions answer Base64 text when they
// were sent Base64 and a byte array when they were sent bytes.
#pragma once

#include "app/dispatcher.hpp"

namespace vellumo::devices {

void register_devices_commands(app::CommandTable& table);

}  // namespace vellumo::devices

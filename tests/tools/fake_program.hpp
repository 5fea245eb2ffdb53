// Stand-ins for qpdf and Ghostscript: small shell scripts that answer with a
// chosen exit status, output file and messages, and record how they were run.
#pragma once

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace fixtures {

// Writes an executable script `name` with the body given (sh).
inline std::string fake_program(const std::filesystem::path& dir, const std::string& name, const std::string& body) {
    const auto p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p.string();
}

}  // namespace fixtures

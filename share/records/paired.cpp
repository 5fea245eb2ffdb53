/*
 * Reads and writes the client's list of paired hosts, keeping the order of the list and passing
 * the device token through unchanged.
 */
#include "records/paired.hpp"

namespace vellumo::share {

namespace {

// "address" comes last and is Defaulted, so an array of four values is complete. The four before
// it are required in both forms.
const RecordForm<PairedHost>& form() {
    static const RecordForm<PairedHost> f{
        "struct PairedHost",
        {field<&PairedHost::fingerprint>("fingerprint"), field<&PairedHost::device_token>("device_token"),
         field<&PairedHost::office>("office"), field<&PairedHost::server>("server"),
         field<&PairedHost::address>("address", Presence::Defaulted)}};
    return f;
}

}  // namespace

PairedHost Codec<PairedHost>::read(Cursor& c) {
    return read_record(c, form());
}
void Codec<PairedHost>::write(Writer& w, const PairedHost& h) {
    write_record(w, form(), h);
}

std::vector<PairedHost> parse_paired_hosts(std::string_view text) {
    return read_text(text, [](Cursor& c) { return Codec<std::vector<PairedHost>>::read(c); });
}

std::string serialize_paired_hosts(const std::vector<PairedHost>& hosts) {
    std::string out;
    Writer w(out, 2);
    Codec<std::vector<PairedHost>>::write(w, hosts);
    return out;
}

}  // namespace vellumo::share

// The mail benchmark's daemon side: one send run of the daemon (block mode,
// 16384-byte blocks, no delay) mailing MESSAGE (header lines, an empty
// line, the body) to the SMTP server on 127.0.0.1:PORT. Prints the
// seconds the run took.
//
//     mail_bench PORT MESSAGE
#include "daemon/send_run.h"

#include "spool/records.h"

#include <desktop/desktop.h>
#include <win/module.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Discards whatever the send run reports, so the measured time holds no work for showing it.
struct NullDisplay final : vmesock::DaemonDisplay {
    void trace(std::string_view) override { }
    void reply(std::string_view) override { }
    void hint(std::string_view) override { }
    void progress(int) override { }
};

// The stream closes on return, so each spool file is complete before the queue is scanned.
void write(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: mail_bench PORT MESSAGE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only an empty line made of CR LF pairs ends the header; a message with bare LF line ends is
    // refused.
    const auto split = message.find("\r\n\r\n");
    if (split == std::string::npos) {
        std::fputs("mail_bench: the message has no header\n", stderr);
        return 2;
    }
    char root_template[] = "/tmp/vmb-mail.XXXXXX";
    if (!::mkdtemp(root_template))
        return 1;
    const fs::path root = root_template;
    ::setenv("VELMORA_ROOT", root.c_str(), 1);
    const fs::path spool = root / "spool";
    fs::create_directories(spool);
    write(root / "velmora.ini", "[TCP/IP]\r\nSMTPServer=127.0.0.1\r\nSMTPPort=" + std::string(argv[1]) + "\r\nFail(days)=0\r\nWarn(hrs)=0\r\n");
    write(spool / "B0000001.DAT", std::string_view(message).substr(split + 4));
    // The header keeps the CR LF of its last line and the body starts after the empty line. For
    // "To: x\r\n\r\nHi" split is 5: the header is the first 7 bytes and the body, from byte 9, is
    // "Hi".
    write(spool / "B0000001.EHF", std::string_view(message).substr(0, split + 2));
    const auto rcp = spool::encode_recipient_record({ 0, spool::kKindTo, "bench@example.org" });
    write(spool / "B0000001.RCP", std::string_view(reinterpret_cast<const char*>(rcp.data()), rcp.size()));
    const auto mqd = spool::encode_queue_record({ 1, 0, 0, spool::kActionMail, "20261227", "000000" });
    write(spool / "B0000001.MQD", std::string_view(reinterpret_cast<const char*>(mqd.data()), mqd.size()));

    double seconds = -1;
    {
        // The inner scope destroys the queue, the client and the desktop before the directory they
        // work in is removed.
        desktop::Desktop desk;
        desktop::AdoptedTask task(desk, "VMESOCK");
        NullDisplay display;
        vmesock::RunState state;
        vmesock::SettingsAccess settings(win::dos_argument((root / "velmora.ini").string()));
        vmesock::SpoolQueue queue(win::dos_argument(spool.string()) + "\\");
        vmesock::TransferSettings transfer;
        transfer.block_mode = true;
        transfer.transfer_block = 16384;
        transfer.delay_ms = 0;
        transfer.return_address = "bench@example.org";
        vmesock::TWSClient client;
        vmesock::ServerDialog dialog(client, state, display);
        vmesock::SendRun run(dialog, queue, state, display, settings, transfer);
        // The scan happens before the clock starts. The time covers starting Winsock, the mailing
        // and the release.
        queue.ScanQueue();
        const auto start = std::chrono::steady_clock::now();
        if (client.InitializeWinsock() == 0) {
            run.MailOutTime();
            client.ReleaseWinsock();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Success is judged by the spool and not by a return value: a recipient file still present
        // means the message was not sent. This also catches a failed Winsock start, after which
        // seconds would otherwise hold a tiny but valid-looking time.
        if (fs::exists(spool / "B0000001.RCP"))
            seconds = -1;
    }
    // Reached after success and failure alike, so the temporary spool does not stay behind in
    // either case.
    fs::remove_all(root);
    if (seconds < 0) {
        std::fputs("mail_bench: the message was not sent\n", stderr);
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}

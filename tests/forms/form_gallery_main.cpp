// Writes every form of the suite into DIR/<form>.png (the README's pictures).
#include "form_gallery.h"

#include <cstdio>
#include <map>

// Exits with 2 unless given exactly one argument, with 1 if a picture could not be written and
// with 0 otherwise; a failed write doesn't stop the remaining pictures.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: form_gallery DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::map<std::string, int> seen;
    int failed = 0;
    for (const auto& shot : form_gallery::capture_every_form()) {
        const int n = seen[shot.name]++;
        // The first form of a name gets no number and the second gets 2: TAboutBox.png, then
        // TAboutBox-2.png.
        const std::string path = dir + "/" + shot.name + (n ? "-" + std::to_string(n + 1) : "") + ".png";
        if (!shot.image.save_png(path)) {
            std::fprintf(stderr, "form_gallery: cannot write %s\n", path.c_str());
            ++failed;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    return failed ? 1 : 0;
}

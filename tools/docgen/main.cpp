// docgen: writes the user's documentation into a checkout.
//   docgen reference ROOT   ROOT/docs/NSGraphicsQOB.md and its pictures in ROOT/docs/reference,
//                           the class's counts in ROOT/README.md, and ROOT/docs/siblings.md
//   docgen gallery ROOT     ROOT/docs/gallery/NAME.png for each gallery program, and the grid of
//                           thumbnails in ROOT/README.md
// Exits 1, saying why, when a reference disagrees with its classes or a program fails.
#include <Foundation/FoundationTesting.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "docgen.h"

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a generated page, or says why it is wrong; false when it is wrong or cannot be written.
bool writeReference(const fs::path& path, const docgen::Reference& ref)
{
    for (const std::string& e : ref.errors)
        std::cerr << "docgen: " << e << "\n";
    if (!ref.errors.empty()) return false;
    if (writeFile(path, ref.markdown)) return true;
    std::cerr << "docgen: cannot write " << path << "\n";
    return false;
}

int reference(const fs::path& root)
{
    const fs::path docs = root / "docs";
    fs::create_directories(docs / "reference");
    for (const fs::directory_entry& e : fs::directory_iterator(docs / "reference"))
        if (e.path().extension() == ".png") fs::remove(e.path());
    NSLogSetEcho(false);  // the probes' translated exceptions are expected
    docgen::Reference ref = docgen::generateReference(docs.string());
    if (!writeReference(docs / "NSGraphicsQOB.md", ref)) return 1;
    const fs::path readme = root / "README.md";
    std::string text = docgen::withClassCounts(readFile(readme), docgen::registeredRows());
    if (text.empty()) {
        std::cerr << "docgen: README.md has no sentence of the class's counts\n";
        return 1;
    }
    if (!writeFile(readme, text)) {
        std::cerr << "docgen: cannot write README.md\n";
        return 1;
    }
    if (!writeReference(docs / "siblings.md", docgen::generateSiblingReference())) return 1;
    std::cout << "docgen: wrote docs/NSGraphicsQOB.md, " << ref.pictures.size()
              << " pictures in docs/reference, README's counts and docs/siblings.md\n";
    return 0;
}

// Each program runs in a process of its own: the host version is chosen once per process.
int gallery(const fs::path& root)
{
    int failed = 0;
    for (const docgen::GalleryProgram& p : docgen::gallery()) {
        const std::string out =
            (root / "docs" / "gallery" / (std::string(p.name) + ".png")).string();
        std::cout.flush();  // or the child would write the parent's buffered lines again
        pid_t child = fork();
        if (child == 0) {
            std::string errors;
            int status = docgen::renderGalleryProgram(p, root.string(), out, &errors);
            std::cerr << errors;
            std::cerr.flush();
            _exit(status);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::cerr << "docgen: examples/" << p.name << ".rbs failed\n";
            ++failed;
            continue;
        }
        std::cout << "docgen: drew docs/gallery/" << p.name << ".png\n";
    }
    const fs::path readme = root / "README.md";
    std::string text = readFile(readme);
    size_t begin = text.find(docgen::kGridBegin);
    size_t end = text.find(docgen::kGridEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        std::cerr << "docgen: README.md has no gallery markers\n";
        return 1;
    }
    text.replace(begin, end + std::string(docgen::kGridEnd).size() - begin, docgen::galleryGrid());
    if (!writeFile(readme, text)) {
        std::cerr << "docgen: cannot write README.md\n";
        return 1;
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "reference") return reference(argv[2]);
    if (command == "gallery") return gallery(argv[2]);
    std::cerr << "usage: docgen reference|gallery ROOT\n";
    return 2;
}

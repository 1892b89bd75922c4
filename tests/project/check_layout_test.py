#!/usr/bin/env python3
"""tools/check-layout on small source trees made here, one per rule: each tree is compiled as its
compile commands say, then checked, and the exit status and messages are compared."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layout")


def check(files, compiled):
    """Writes files (path -> text) with a CMakeLists.txt in each top folder, compiles the paths in
    compiled, and answers check-layout's (status, standard error)."""
    with tempfile.TemporaryDirectory() as tmp:
        root, build = os.path.join(tmp, "src"), os.path.join(tmp, "build")
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        for top in {p.split("/")[0] for p in files}:
            open(os.path.join(root, top, "CMakeLists.txt"), "a").close()
        os.makedirs(build)
        commands = []
        for i, path in enumerate(compiled):
            compiler = "c++" if path.endswith(".cpp") else "cc"
            command = f"{compiler} -I{root} -c {os.path.join(root, path)} -o obj{i}.o"
            subprocess.run(command, shell=True, cwd=build, check=True)
            commands.append({"directory": build, "command": command, "file": os.path.join(root, path)})
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        run = subprocess.run([sys.executable, CHECK, root, build], capture_output=True, text=True)
        return run.returncode, run.stderr


# a/ builds on b/: a's file includes b's header and calls b's function.
LAYERED = {
    "a/a.h": "void a_fn(void);\n",
    "a/a.c": '#include "a/a.h"\n#include "b/b.h"\nvoid a_fn(void) { b_fn(); }\n',
    "b/b.h": "void b_fn(void);\n",
    "b/b.c": '#include "b/b.h"\nvoid b_fn(void) {}\n',
}


class CheckLayout(unittest.TestCase):
    def test_layered_folders_pass(self):
        status, err = check(LAYERED, ["a/a.c", "b/b.c"])
        self.assertEqual((status, err), (0, ""))

    def test_include_back_into_the_folder_above_is_a_loop(self):
        files = dict(LAYERED, **{"b/b.h": '#include "a/a.h"\nvoid b_fn(void);\n'})
        status, err = check(files, ["a/a.c", "b/b.c"])
        self.assertEqual(status, 1)
        self.assertIn("folders depend on each other in a loop: a, b", err)
        self.assertIn("a -> b: a/a.c:2 includes b/b.h", err)
        self.assertIn("b -> a: b/b.h:1 includes a/a.h", err)

    def test_symbol_defined_in_the_folder_above_is_a_loop(self):
        # No include gives it away: b declares a's function itself.
        files = dict(LAYERED, **{"b/b.c": "void a_fn(void);\nvoid b_fn(void) { a_fn(); }\n"})
        status, err = check(files, ["a/a.c", "b/b.c"])
        self.assertEqual(status, 1)
        self.assertIn("b -> a: b/b.c uses a_fn, defined in a", err)

    def test_symbol_several_folders_define_is_taken_from_the_included_one(self):
        # c/ defines b's function too (as each plugin defines its entry point); a/ includes b's
        # header, so it builds on b, not on c, which builds on a.
        files = dict(LAYERED, **{"c/c.c": '#include "a/a.h"\nvoid b_fn(void) { a_fn(); }\n'})
        status, err = check(files, ["a/a.c", "b/b.c", "c/c.c"])
        self.assertEqual((status, err), (0, ""))
        # Without the include, a/ may take it from either, and c/ closes a loop.
        files["a/a.c"] = '#include "a/a.h"\nvoid b_fn(void);\nvoid a_fn(void) { b_fn(); }\n'
        status, err = check(files, ["a/a.c", "b/b.c", "c/c.c"])
        self.assertEqual(status, 1)
        self.assertIn("a -> c: a/a.c uses b_fn, defined in c", err)

    def test_parent_directory_include_is_refused(self):
        files = dict(LAYERED, **{"a/part/x.c": '#include "../a.h"\n'})
        status, err = check(files, ["a/a.c", "b/b.c", "a/part/x.c"])
        self.assertEqual(status, 1)
        self.assertIn('a/part/x.c:1: includes "../a.h" through a parent directory', err)

    def test_source_left_out_of_a_built_directory_is_named(self):
        files = dict(LAYERED, **{"b/more.c": "int more;\n", "c/tool.c": "int tool;\n"})
        status, err = check(files, ["a/a.c", "b/b.c"])
        self.assertEqual(status, 1)
        self.assertIn("b/more.c: not compiled; list it in b/CMakeLists.txt", err)
        # A folder this build compiles nothing of (another preset's) is not asked about.
        self.assertNotIn("c/tool.c", err)

    def test_program_replacing_operator_new_is_no_dependency(self):
        # a/ counts allocations with its own operator new and delete, which b's code then calls.
        files = {
            "a/a.cpp": '#include <cstdlib>\n#include <new>\n#include "b/b.h"\n'
                       "void* operator new(std::size_t n) { return std::malloc(n ? n : 1); }\n"
                       "void operator delete(void* p) noexcept { std::free(p); }\n"
                       "void operator delete(void* p, std::size_t) noexcept { std::free(p); }\n"
                       "int main() { delete b_make(); }\n",
            "b/b.h": "int* b_make();\n",
            "b/b.cpp": '#include "b/b.h"\nint* b_make() { return new int(1); }\n',
        }
        status, err = check(files, ["a/a.cpp", "b/b.cpp"])
        self.assertEqual((status, err), (0, ""))

if __name__ == "__main__":
    unittest.main()

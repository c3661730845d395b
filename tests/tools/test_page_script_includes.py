"""The build-time include of page scripts (cmake/page_script_includes.cmake):
each case is a small tree of .js files, resolved from main.js by the build's
own step, and either the text it gives or the error it stops with. Then the
same step inside a Ninja build (vel_embed_scripts): a change of an included
part embeds again, and a part included later is followed too."""

import pathlib
import re
import shutil
import subprocess
import time

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
INCLUDES = ROOT / "cmake" / "page_script_includes.cmake"
EMBED = ROOT / "cmake" / "EmbedScripts.cmake"

pytestmark = pytest.mark.skipif(shutil.which("cmake") is None, reason="cmake not installed")

# Text that CMake's lists and variables would change, were it handled as one.
AWKWARD = 'const a = [1, 2]; const b = "${x} @Y@ \\\\ \\";"; // [;]\n'

CASES = [
    # name, {file: text} (main.js is resolved), expected text or None, error parts or None
    ("no include: the text as it is",
     {"main.js": AWKWARD + "  last line, no break"},
     AWKWARD + "  last line, no break", None),
    ("a part in place of its line, indentation and all",
     {"main.js": "(function () {\n  // @include \"part.js\"\n  go();\n})();\n",
      "part.js": "  const x = 1;\n  const y = 2;\n"},
     "(function () {\n  const x = 1;\n  const y = 2;\n  go();\n})();\n", None),
    ("a directive on the first line, a part with no last break",
     {"main.js": "// @include \"part.js\"\nrest;\n", "part.js": "one;"},
     "one;\nrest;\n", None),
    ("nested, each relative to the file that includes it",
     {"main.js": "m1;\n// @include \"lib/a.js\"\nm2;\n",
      "lib/a.js": "a1;\n//@include   \"sub/b.js\"  \na2;\n",
      "lib/sub/b.js": "b1;\n// @include \"../../c.js\"\n",
      "c.js": AWKWARD},
     "m1;\na1;\nb1;\n" + AWKWARD + "a2;\nm2;\n", None),
    ("a part at most once, where it is first included",
     {"main.js": "// @include \"a.js\"\n// @include \"b.js\"\n// @include \"./common.js\"\nend;\n",
      "a.js": "// @include \"common.js\"\na;\n",
      "b.js": "// @include \"common.js\"\nb;\n",
      "common.js": "common;\n"},
     "common;\na;\nb;\nend;\n", None),
    ("a part that is not there",
     {"main.js": "one;\ntwo;\n  // @include \"nowhere.js\"\n"},
     None, ["main.js:3", '"nowhere.js" not found']),
    ("a part that is not there, deeper down",
     {"main.js": "// @include \"a.js\"\n", "a.js": "a;\n// @include \"gone/b.js\"\n"},
     None, ["a.js:2", '"gone/b.js" not found']),
    ("a loop",
     {"main.js": "// @include \"a.js\"\n", "a.js": "// @include \"b.js\"\n",
      "b.js": "b;\n// @include \"a.js\"\n"},
     None, ["b.js:2", "loop", "main.js -> ", "a.js -> ", "b.js -> "]),
    ("a script that includes itself",
     {"main.js": "// @include \"main.js\"\n"},
     None, ["main.js:1", "loop"]),
    ("nesting too deep",
     {"main.js": "// @include \"p1.js\"\n",
      **{f"p{n}.js": f"// @include \"p{n + 1}.js\"\n" for n in range(1, 10)},
      "p10.js": "deep;\n"},
     None, ["p8.js:1", '"p9.js" nests deeper than 8']),
    ("as deep as allowed",
     {"main.js": "// @include \"p1.js\"\n",
      **{f"p{n}.js": f"// @include \"p{n + 1}.js\"\n" for n in range(1, 8)},
      "p8.js": "deep;\n"},
     "deep;\n", None),
    ("a line like a directive that is not one",
     {"main.js": "ok;\n// @include part.js\n", "part.js": "p;\n"},
     None, ["main.js:2", "not an include line"]),
    ("a directive with more on its line",
     {"main.js": "// @include \"part.js\"; more\n", "part.js": "p;\n"},
     None, ["main.js:1", "not an include line"]),
    ("an absolute path",
     {"main.js": "// @include \"/etc/hostname\"\n"},
     None, ["main.js:1", "absolute"]),
    ("@include elsewhere in a comment is text",
     {"main.js": "// see // @include \"x.js\"\nx(); // @include \"x.js\"\n"},
     "// see // @include \"x.js\"\nx(); // @include \"x.js\"\n", None),
]


def resolve(folder: pathlib.Path, main="main.js"):
    out = folder / "resolved.out"
    result = subprocess.run(["cmake", f"-DINPUT={folder / main}", f"-DOUTPUT={out}",
                             "-P", str(INCLUDES)], capture_output=True, text=True)
    return result, (out.read_bytes().decode() if result.returncode == 0 else None)


def write(folder: pathlib.Path, files):
    for name, text in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(text.encode())


@pytest.mark.parametrize("name,files,expected,error", CASES, ids=[c[0] for c in CASES])
def test_include(tmp_path, name, files, expected, error):
    write(tmp_path, files)
    result, text = resolve(tmp_path)
    if error is None:
        assert result.returncode == 0, result.stderr
        assert text == expected
    else:
        assert result.returncode != 0
        # CMake folds a long message onto lines of its own.
        message = " ".join(result.stderr.split())
        for part in error:
            assert part in message, message


@pytest.mark.parametrize("script", sorted((ROOT / "src").rglob("*.js")),
                         ids=lambda p: str(p.relative_to(ROOT)))
def test_every_page_script_of_the_tree_resolves(tmp_path, script):
    out = tmp_path / "resolved.js"
    result = subprocess.run(["cmake", f"-DINPUT={script}", f"-DOUTPUT={out}",
                             "-P", str(INCLUDES)], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert not re.search(r"^\s*//\s*@include", out.read_text(), re.MULTILINE)


def embedded(build: pathlib.Path) -> str:
    """The text the generated source holds, from its byte array."""
    source = (build / "out.cpp").read_text()
    return bytes(int(b, 16) for b in re.findall(r"'\\x([0-9a-f]{2})'", source)).decode()


def build(build_dir: pathlib.Path) -> str:
    result = subprocess.run(["cmake", "--build", str(build_dir)],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout


def touch_later(path: pathlib.Path, text: str):
    """Writes the file after what was built, past the file system's tick."""
    time.sleep(0.05)
    path.write_text(text)


@pytest.mark.skipif(shutil.which("ninja") is None, reason="ninja not installed")
def test_a_changed_part_embeds_again_under_ninja(tmp_path):
    source, build_dir = tmp_path / "src", tmp_path / "build"
    write(source, {
        "CMakeLists.txt": f"""cmake_minimum_required(VERSION 3.25)
project(embed_test LANGUAGES NONE)
include({EMBED.as_posix()})
vel_embed_scripts(OUTPUT ${{PROJECT_BINARY_DIR}}/out.cpp NAMESPACE t
  FILES main=${{PROJECT_SOURCE_DIR}}/main.js)
add_custom_target(embedded ALL DEPENDS ${{PROJECT_BINARY_DIR}}/out.cpp)
""",
        "main.js": "main;\n// @include \"parts/a.js\"\n",
        "parts/a.js": "a1;\n",
        "parts/late.js": "late1;\n",
    })
    configured = subprocess.run(["cmake", "-G", "Ninja", "-S", str(source), "-B", str(build_dir)],
                                capture_output=True, text=True)
    assert configured.returncode == 0, configured.stderr
    assert "Embedding" in build(build_dir)
    assert embedded(build_dir) == "main;\na1;\n"
    assert "Embedding" not in build(build_dir)  # nothing changed, nothing to do

    touch_later(source / "parts/a.js", "a2;\n")
    assert "Embedding" in build(build_dir)
    assert embedded(build_dir) == "main;\na2;\n"

    # A part the configuration never saw: the depfile names it after one build.
    touch_later(source / "parts/a.js", "a2;\n// @include \"late.js\"\n")
    build(build_dir)
    assert embedded(build_dir) == "main;\na2;\nlate1;\n"
    touch_later(source / "parts/late.js", "late2;\n")
    assert "Embedding" in build(build_dir)
    assert embedded(build_dir) == "main;\na2;\nlate2;\n"

    # A missing part stops the build with the including file named.
    touch_later(source / "parts/late.js", "// @include \"gone.js\"\n")
    result = subprocess.run(["cmake", "--build", str(build_dir)], capture_output=True, text=True)
    assert result.returncode != 0
    assert "late.js:1" in " ".join(result.stdout.split()) and "gone.js" in result.stdout

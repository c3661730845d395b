"""Where tools/check-includes.py --fix puts an include it adds: into the
block of its kind (C and POSIX, C++ library, other libraries, project), a
new block in that order when the file has none, never inside an #if and
never above a source file's own header."""

import importlib.util
import pathlib

import pytest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-includes.py"
spec = importlib.util.spec_from_file_location("check_includes", TOOL)
check_includes = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_includes)

CASES = [
    # (file is a source, text before, includes added, text after)
    (True,
     '#include "a/a.hpp"\n\n#include <string>\n\n#include "b/b.hpp"\n\nint x;\n',
     ["#include <vector>\n", '#include "c/c.hpp"\n'],
     '#include "a/a.hpp"\n\n#include <string>\n#include <vector>\n\n#include "b/b.hpp"\n'
     '#include "c/c.hpp"\n\nint x;\n'),
    (True,  # no C++ block yet: a new one between the C block and the project's
     '#include "a/a.hpp"\n\n#include <unistd.h>\n\n#include "b/b.hpp"\n',
     ["#include <string>\n"],
     '#include "a/a.hpp"\n\n#include <unistd.h>\n\n#include <string>\n\n#include "b/b.hpp"\n'),
    (True,  # only the file's own header: the new block goes below it
     '#include "a/a.hpp"\n\nint x;\n',
     ["#include <string>\n"],
     '#include "a/a.hpp"\n\n#include <string>\n\nint x;\n'),
    (False,  # a header with no includes: below #pragma once
     '// Comment.\n#pragma once\n\nint x;\n',
     ["#include <cstddef>\n"],
     '// Comment.\n#pragma once\n\n#include <cstddef>\n\nint x;\n'),
    (False,  # an include inside #if is not a block to join
     '#pragma once\n\n#include <string>\n#if defined(X)\n#include <vector>\n#endif\n',
     ["#include <map>\n"],
     '#pragma once\n\n#include <string>\n#include <map>\n#if defined(X)\n#include <vector>\n#endif\n'),
    (True,  # another library's header: after the C++ block, before the project's
     '#include "a/a.hpp"\n\n#include <string>\n\n#include "b/b.hpp"\n',
     ["#include <nlohmann/json.hpp>\n"],
     '#include "a/a.hpp"\n\n#include <string>\n\n#include <nlohmann/json.hpp>\n\n'
     '#include "b/b.hpp"\n'),
]


@pytest.mark.parametrize("is_source,before,added,after", CASES)
def test_an_added_include_joins_the_block_of_its_kind(is_source, before, added, after):
    lines = before.splitlines(keepends=True)
    assert "".join(check_includes.place_includes(lines, set(added), is_source)) == after

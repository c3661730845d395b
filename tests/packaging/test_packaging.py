"""The installed tree and the Debian package: what a desktop user receives."""
import gzip
import os
import re
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

BUILD = Path(os.environ.get("VELTRANO_BUILD_DIR", Path(__file__).resolve().parents[2] / "build" / "ci"))
IDENTIFIER = "ai.veltrano.app"

pytestmark = pytest.mark.skipif(
    not (BUILD / "veltrano-ai").exists(), reason="the application is not built in " + str(BUILD)
)


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    return prefix


def test_install_puts_the_executable_desktop_entry_icons_and_metadata(installed):
    assert os.access(installed / "bin" / "veltrano-ai", os.X_OK)
    desktop = installed / "share" / "applications" / f"{IDENTIFIER}.desktop"
    metainfo = installed / "share" / "metainfo" / f"{IDENTIFIER}.metainfo.xml"
    subprocess.run(["desktop-file-validate", str(desktop)], check=True)
    subprocess.run(["appstreamcli", "validate", "--no-net", str(metainfo)], check=True,
                   stdout=subprocess.DEVNULL)
    entry = desktop.read_text()
    assert "Name=VELTRANO AI\n" in entry
    assert "Exec=veltrano-ai\n" in entry
    assert f"Icon={IDENTIFIER}\n" in entry
    for size in (16, 32, 48, 64, 128, 256, 512):
        icon = installed / "share" / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{IDENTIFIER}.png"
        assert icon.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", icon
    assert (installed / "share" / "icons" / "hicolor" / "scalable" / "apps" / f"{IDENTIFIER}.svg").exists()


def release_codename():
    found = re.search(r"^VERSION_CODENAME=(\S+)$", Path("/etc/os-release").read_text(), re.M)
    return found.group(1) if found else ""


def test_desktop_entry_says_one_main_window_in_the_key_this_release_takes(installed):
    entry = (installed / "share" / "applications" / f"{IDENTIFIER}.desktop").read_text()
    # Debian 12's desktop-file-validate refuses the standard key.
    key = "X-GNOME-SingleWindow" if release_codename() == "bookworm" else "SingleMainWindow"
    assert f"\n{key}=true\n" in entry
    assert "\nDBusActivatable=true\n" in entry


def window_minimum():
    """The main window's minimum page area, from the code that sets it."""
    source = next((Path(__file__).resolve().parents[2] / "src").rglob("main_window.hpp")).read_text()
    found = re.search(r"main_window_min_inner_size\{(\d+), (\d+)\}", source)
    return int(found.group(1)), int(found.group(2))


def test_metainfo_rates_the_content_and_names_branding_controls_and_the_window_minimum(installed):
    metainfo = installed / "share" / "metainfo" / f"{IDENTIFIER}.metainfo.xml"
    root = ElementTree.parse(metainfo).getroot()
    rating = {attribute.get("id"): attribute.text
              for attribute in root.findall("content_rating/content_attribute")}
    assert rating == {"social-chat": "moderate", "social-info": "intense"}
    colours = {colour.get("scheme_preference"): colour.text for colour in root.findall("branding/color")}
    assert set(colours) == {"light", "dark"}
    assert all(re.fullmatch(r"#[0-9a-f]{6}", colour) for colour in colours.values()), colours
    assert sorted(control.text for control in root.findall("supports/control")) == ["keyboard", "pointing"]
    lengths = {length.get("side"): int(length.text) for length in root.findall("recommends/display_length")}
    width, height = window_minimum()
    assert lengths["shortest"] == min(width, height)
    # The menu bar adds its height above the page area.
    assert max(width, height) < lengths["longest"] <= max(width, height) + 40
    if release_codename() == "bookworm":  # AppStream 0.16 knows no <developer>
        assert root.findtext("developer_name") == "Veltrano"
    else:
        assert root.find("developer").get("id") == "ai.veltrano"
        assert root.findtext("developer/name") == "Veltrano"
    # No build setting names them: left out rather than guessed.
    assert {url.get("type") for url in root.findall("url")} == {"homepage"}
    assert root.find("screenshots") is None


def test_build_settings_add_the_bug_help_and_screenshot_addresses(tmp_path):
    source = Path(__file__).resolve().parents[2]
    settings = {"VELTRANO_BUGTRACKER_URL": "https://veltrano.ai/support/issues",
                "VELTRANO_HELP_URL": "https://veltrano.ai/help",
                "VELTRANO_SCREENSHOTS_URL": "https://veltrano.ai/desktop/screenshots/"}
    subprocess.run(["cmake", "-S", str(source), "-B", str(tmp_path), "-G", "Ninja", "-DVELTRANO_TESTS=OFF",
                    *(f"-D{name}={value}" for name, value in settings.items())],
                   check=True, stdout=subprocess.DEVNULL)
    metainfo = tmp_path / "packaging" / f"{IDENTIFIER}.metainfo.xml"
    subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)], check=True,
                   stdout=subprocess.DEVNULL)
    root = ElementTree.parse(metainfo).getroot()
    urls = {url.get("type"): url.text for url in root.findall("url")}
    assert urls == {"homepage": "https://app.veltrano.ai/", "bugtracker": settings["VELTRANO_BUGTRACKER_URL"],
                    "help": settings["VELTRANO_HELP_URL"]}
    images = [image.text for image in root.findall("screenshots/screenshot/image")]
    assert images == ["https://veltrano.ai/desktop/screenshots/main-window.png"]
    assert (source / "packaging" / "linux" / "screenshots" / "main-window.png").read_bytes()[:4] == b"\x89PNG"


def test_info_plist_is_filled_from_the_settings():
    plist = (BUILD / "packaging" / "Info.plist").read_text()
    for expected in ("<string>ai.veltrano.app</string>", "<string>VELTRANO AI</string>",
                     "<string>1.0.1</string>", "<string>veltrano-ai</string>", "<string>10.13</string>"):
        assert expected in plist


@pytest.fixture(scope="module")
def deb(tmp_path_factory):
    if shutil.which("dpkg-shlibdeps") is None:
        pytest.skip("dpkg-dev is not installed")
    out = tmp_path_factory.mktemp("deb")
    subprocess.run(["cpack", "-G", "DEB", "-B", str(out)], cwd=BUILD, check=True,
                   stdout=subprocess.DEVNULL)
    return out / "veltrano-ai_1.0.1_amd64.deb"


def test_debian_package_names_its_dependencies_and_description(deb):
    fields = subprocess.run(["dpkg-deb", "-f", str(deb)], check=True, capture_output=True, text=True).stdout
    assert "Package: veltrano-ai\n" in fields
    assert "Version: 1.0.1\n" in fields
    assert "Maintainer: Veltrano <packages@veltrano.ai>\n" in fields
    assert "Description: VELTRANO AI for Mac and Windows\n VELTRANO AI for the desktop shows" in fields
    depends = next(line for line in fields.splitlines() if line.startswith("Depends:"))
    # What a minimal Debian lacks to show the page: the CA bundle for TLS to
    # the hosted application, and Mesa, which the web view only recommends.
    for package in ("libwebkitgtk-6.0-4", "libgtk-4-1", "xdg-utils", "ca-certificates",
                    "libgl1-mesa-dri"):
        assert package in depends, package
    listing = subprocess.run(["dpkg-deb", "-c", str(deb)], check=True, capture_output=True, text=True).stdout
    for path in ("./usr/bin/veltrano-ai", f"./usr/share/applications/{IDENTIFIER}.desktop",
                 "./usr/share/doc/veltrano-ai/copyright", "./usr/share/doc/veltrano-ai/changelog.gz",
                 "./usr/share/man/man1/veltrano-ai.1.gz"):
        assert path in listing, path


def known_packages(names):
    """Of `names`, those this release's package lists hold as real packages
    (a name that other packages only provide has no stanza of its own)."""
    shown = subprocess.run(["apt-cache", "show", "--no-all-versions", *names],
                           capture_output=True, text=True).stdout
    return {line.split(":", 1)[1].strip() for line in shown.splitlines()
            if line.startswith("Package:")}


def test_every_relation_names_packages_of_the_release_that_built_it(deb):
    # Releases rename library packages (Debian 13: libglib2.0-0t64, libicu76):
    # a name from another release would leave the package uninstallable.
    if shutil.which("apt-cache") is None or not known_packages(["libc6"]):
        pytest.skip("apt's package lists are needed")
    fields = subprocess.run(["dpkg-deb", "-f", str(deb), "Depends", "Recommends"], check=True,
                            capture_output=True, text=True).stdout
    relations = [relation.strip() for line in fields.splitlines()
                 for relation in line.split(":", 1)[1].split(",")]
    alternatives = [[alternative.split()[0] for alternative in relation.split("|")]
                    for relation in relations]
    known = known_packages(sorted({name for names in alternatives for name in names}))
    assert [names for names in alternatives if not known.intersection(names)] == []
    assert len(alternatives) >= 10, fields


def test_copyright_names_both_licences_and_changelog_is_this_version(deb, tmp_path):
    subprocess.run(["dpkg-deb", "-x", str(deb), str(tmp_path)], check=True)
    doc = tmp_path / "usr" / "share" / "doc" / "veltrano-ai"
    copyright_text = (doc / "copyright").read_text()
    assert copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
    assert "Files: *\nCopyright: 2026 Veltrano\nLicense: LicenseRef-proprietary" in copyright_text
    assert "Files: tests/data/wpt/*\n" in copyright_text and "License: BSD-3-Clause\n" in copyright_text
    changelog = gzip.decompress((doc / "changelog.gz").read_bytes()).decode()
    assert changelog.startswith("veltrano-ai (1.0.1) ")
    assert "-- Veltrano <packages@veltrano.ai>  " in changelog


@pytest.mark.skipif(shutil.which("lintian") is None, reason="lintian is not installed")
def test_lintian_finds_no_error_and_no_warning(deb):
    # Information tags may remain: the program is built with the project's
    # own compiler flags, not with Debian's dpkg-buildflags.
    done = subprocess.run(["lintian", "--fail-on", "error,warning", str(deb)],
                          capture_output=True, text=True)
    print(done.stdout)
    assert done.returncode == 0, done.stdout + done.stderr

"""The installed tree and the Debian package: what a desktop user receives."""
import os
import shutil
import subprocess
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


def test_info_plist_is_filled_from_the_settings():
    plist = (BUILD / "packaging" / "Info.plist").read_text()
    for expected in ("<string>ai.veltrano.app</string>", "<string>VELTRANO AI</string>",
                     "<string>1.0.1</string>", "<string>veltrano-ai</string>", "<string>10.13</string>"):
        assert expected in plist


@pytest.mark.skipif(shutil.which("dpkg-shlibdeps") is None, reason="dpkg-dev is not installed")
def test_debian_package_names_its_dependencies_and_description(tmp_path):
    subprocess.run(["cpack", "-G", "DEB", "-B", str(tmp_path)], cwd=BUILD, check=True,
                   stdout=subprocess.DEVNULL)
    deb = tmp_path / "veltrano-ai_1.0.1_amd64.deb"
    fields = subprocess.run(["dpkg-deb", "-f", str(deb)], check=True, capture_output=True, text=True).stdout
    assert "Package: veltrano-ai\n" in fields
    assert "Version: 1.0.1\n" in fields
    assert "Description: VELTRANO AI for Mac and Windows" in fields
    depends = next(line for line in fields.splitlines() if line.startswith("Depends:"))
    assert "libwebkitgtk-6.0-4" in depends and "libgtk-4-1" in depends and "xdg-utils" in depends
    listing = subprocess.run(["dpkg-deb", "-c", str(deb)], check=True, capture_output=True, text=True).stdout
    assert "./usr/bin/veltrano-ai" in listing
    assert f"./usr/share/applications/{IDENTIFIER}.desktop" in listing

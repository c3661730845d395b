"""The application menu, the About panel and what the web view does with page
dialogs, file inputs, camera requests, new windows, downloads, full screen and
the page title, driven through real keys and clicks (xdotool) in the real
web view."""

import contextlib
import os
import pathlib
import re
import subprocess
import threading
import time

import pytest
from Xlib import X, Xatom, display as xdisplay, protocol

from rig import x11
from rig.app import xdotool
from rig.hosts import APP_HOST
from rig.waiting import wait_until

TITLE = "VELTRANO AI"
SHOTS = pathlib.Path(os.environ.get("VEL_E2E_SHOTS", "/tmp/shots"))
# Made here, not by whichever test writes first: on parallel workers that
# test may run later, or on another worker.
SHOTS.mkdir(parents=True, exist_ok=True)
PROBE = "<script src='/__rig/probe.js'></script>"


def serve(rig, body: str, path: str = "/"):
    rig.world.route(APP_HOST, path, body=f"<!doctype html><html><head><meta charset='utf-8'>"
                    f"<title>test page</title>{PROBE}<style>html,body{{margin:0}}</style>"
                    f"</head><body>{body}</body></html>")


def start(rig, body: str = ""):
    """The application on a page of our own; its first load beacon."""
    serve(rig, body)
    app = rig.launch_product()
    load = rig.world.wait_for_beacon(event="load", host=APP_HOST, timeout=60)
    app.focus()
    return app, load


def page(rig, script, timeout=30):
    return rig.world.eval(script, host=APP_HOST, timeout=timeout)


def menubar_height(app, load) -> int:
    """The bar sits above the page: the window is taller than the page by it."""
    return app.geometry()["height"] - load["innerHeight"]


def new_windows(rig, before):
    return [w for w in rig.visible_windows() if w not in before]


def click_in_page(app, load, x, y):
    """A real click at page coordinates (below the menubar)."""
    app.click(x, y + menubar_height(app, load))


def click_in_page_and_settle(rig, app, load, x, y):
    """A real click whose button release has reached the page too: a release
    still on its way would undo a selection the test makes next."""
    page(rig, "window.__clicks = 0, addEventListener('click', () => window.__clicks++, true)")
    click_in_page(app, load, x, y)
    wait_until(lambda: page(rig, "window.__clicks") > 0, 20, "the click in the page")


def wait_focused(rig, element_id):
    wait_until(lambda: page(rig, "document.activeElement.id") == element_id, 20,
               f"#{element_id} to take focus")


def popup_windows(display_name):
    """Mapped override-redirect windows: GTK's open menus."""
    d = xdisplay.Display(display_name)
    try:
        found = []
        for window in d.screen().root.query_tree().children:
            attributes = window.get_attributes()
            if attributes.map_state == X.IsViewable and attributes.override_redirect:
                g = window.get_geometry()
                found.append((window.id, g.x, g.y, g.width, g.height))
        return found
    finally:
        d.close()


def open_menu(rig, app, x):
    """Click the menubar title at window x and return the menu's popup window
    once its size has settled: GTK may map a menu before its last resize,
    which a busy machine shows."""
    before = {p[0] for p in popup_windows(rig.display)}
    app.click(x, 10)
    seen = []

    def settled():
        menu = next((p for p in popup_windows(rig.display) if p[0] not in before), None)
        seen.append(menu)
        if menu is None or seen[-3:] != [menu] * 3:
            return None
        return menu

    return wait_until(settled, 10, "a menu to open and keep its size", interval=0.1)


# -- the real X clipboard, read as any other client reads it -------------------

def read_clipboard(display_name, selection="CLIPBOARD", timeout=5.0) -> str:
    d = xdisplay.Display(display_name)
    try:
        window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        clipboard, utf8 = d.intern_atom(selection), d.intern_atom("UTF8_STRING")
        target = d.intern_atom("VEL_E2E_CLIP")
        window.convert_selection(clipboard, utf8, target, X.CurrentTime)
        d.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while d.pending_events():
                event = d.next_event()
                if event.type == X.SelectionNotify:
                    if event.property == X.NONE:
                        return ""
                    value = window.get_full_property(target, X.AnyPropertyType)
                    return value.value.decode() if value else ""
            time.sleep(0.02)
        raise TimeoutError("no answer from the clipboard owner")
    finally:
        d.close()


# -- the window manager's part of full screen ------------------------------------

@contextlib.contextmanager
def full_screen_manager(display_name):
    """The rig runs no window manager, and full screen is the window manager's
    to grant. This plays that one part: it answers _NET_WM_STATE requests for
    _NET_WM_STATE_FULLSCREEN as a window manager does (state property, size
    of the screen, and back) and records each request."""
    d = xdisplay.Display(display_name)
    root = d.screen().root
    state_atom = d.intern_atom("_NET_WM_STATE")
    full_atom = d.intern_atom("_NET_WM_STATE_FULLSCREEN")
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.flush()
    requests: list[str] = []
    saved: dict[int, tuple] = {}
    stop = threading.Event()

    def serve():
        while not stop.is_set():
            while d.pending_events():
                event = d.next_event()
                if event.type != X.ClientMessage or event.client_type != state_atom:
                    continue
                action, first, second = event.data[1][:3]
                if full_atom not in (first, second):
                    continue
                window = d.create_resource_object("window", event.window.id)
                current = window.get_full_property(state_atom, Xatom.ATOM)
                is_full = bool(current and full_atom in current.value)
                make_full = {0: False, 1: True, 2: not is_full}[action]
                if make_full == is_full:
                    continue  # GTK restating the state it already has
                requests.append("enter" if make_full else "leave")
                if make_full and not is_full:
                    g = window.get_geometry()
                    saved[window.id] = (g.x, g.y, g.width, g.height)
                    screen = d.screen()
                    window.configure(x=0, y=0, width=screen.width_in_pixels,
                                     height=screen.height_in_pixels)
                    window.change_property(state_atom, Xatom.ATOM, 32, [full_atom])
                elif not make_full and is_full:
                    x, y, w, h = saved.pop(window.id, (0, 0, 1280, 820))
                    window.configure(x=x, y=y, width=w, height=h)
                    window.change_property(state_atom, Xatom.ATOM, 32, [])
                d.flush()
            time.sleep(0.01)

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    try:
        yield requests
    finally:
        stop.set()
        thread.join(5)
        d.close()


# -- files in the test HOME ------------------------------------------------------

def home_files(rig) -> set[str]:
    """Every file below the test HOME except the web view's own website data
    and cache, which any page visit changes."""
    home = rig.profile.home
    kept = [rig.profile.cache, rig.profile.data / "ai.veltrano.app"]
    found = set()
    for path in home.rglob("*"):
        if path.is_file() and not any(k == path or k in path.parents for k in kept):
            found.add(str(path.relative_to(home)))
    return found


# ---------------------------------------------------------------------------------

def test_menubar_sits_above_a_page_of_1280_by_820(rig, product):
    app, load = start(rig, "<div style='height:100vh;background:#ff00ff'></div>")
    assert (load["innerWidth"], load["innerHeight"]) == (1280, 820)
    bar = menubar_height(app, load)
    assert 16 <= bar <= 48, f"menubar height {bar}"
    assert app.title() == TITLE
    # The page starts right below the bar: the bar's row is not the page's colour.
    time.sleep(1)  # the first frame reaches the screen after the load event
    assert rig.screenshot(SHOTS / "menubar.png")
    print(f"\nscreenshot of the menubar: {SHOTS / 'menubar.png'} (bar {bar} px)")


def test_menus_open_from_the_bar_in_order(rig, product):
    """Each title of the bar opens its own menu, left to right; the menus'
    heights follow their number of entries (2+sep, 1, 6+sep, 1, 3+sep)."""
    app, _ = start(rig)
    heights = []
    for x in (40, 115, 160, 205, 255):
        menu = open_menu(rig, app, x)
        heights.append(menu[4])
        rig.screenshot(SHOTS / f"menu-at-{x}.png")
        app.key("Escape")
        wait_until(lambda: menu[0] not in {p[0] for p in popup_windows(rig.display)}, 10,
                   "the menu to close")
    print(f"\nmenu heights left to right: {heights}")
    file_menu, edit_menu, view_menu, window_menu = heights[1:]
    # One entry each. GTK 4.18 has drawn one of two such menus 2 pixels
    # taller on a busy machine; an entry is some 27 pixels, so a few pixels
    # still tell one entry from two.
    assert abs(file_menu - view_menu) <= 4
    assert edit_menu > window_menu > file_menu    # 6 entries > 3 entries > 1 entry
    assert heights[0] > file_menu                 # About, Quit


def test_quit_key_ends_the_process_with_0_while_a_page_still_loads(rig, product):
    rig.world.route(APP_HOST, "/slow.png", delay=60, body=b"", content_type="image/png")
    serve(rig, "<img src='/slow.png'>")
    app = rig.launch_product()
    rig.world.wait_for_beacon(event="script", host=APP_HOST, timeout=60)
    rig.world.wait_for_request(lambda r: r.path == "/slow.png")
    assert rig.world.beacons(host=APP_HOST, event="load") == []  # still loading
    started = time.monotonic()
    app.key("ctrl+q")
    assert app.wait_exit(15) == 0
    print(f"\nexit {time.monotonic() - started:.2f} s after ctrl+q")


def test_close_window_key_ends_the_process_with_0(rig, product):
    app, _ = start(rig)
    app.key("ctrl+w")
    assert app.wait_exit(20) == 0


def test_copy_and_paste_move_text_through_the_real_clipboard(rig, product):
    app, load = start(rig, "<p id='source' style='font-size:30px'>clipboard words 42</p>"
                           "<input id='field' autocomplete='off'>")
    click_in_page_and_settle(rig, app, load, 100, 50)  # the page has the focus
    page(rig, """(() => {
        const range = document.createRange();
        range.selectNodeContents(document.getElementById("source"));
        getSelection().removeAllRanges();
        getSelection().addRange(range);
    })()""")
    app.key("ctrl+c")
    wait_until(lambda: read_clipboard(rig.display) == "clipboard words 42", 10,
               "the copied text on the X clipboard", lambda: read_clipboard(rig.display))
    page(rig, "document.getElementById('field').focus()")
    wait_focused(rig, "field")
    app.key("ctrl+v")
    wait_until(lambda: page(rig, "document.getElementById('field').value")
               == "clipboard words 42", 10, "the pasted text in the field")
    # Select All and Cut act on the field too.
    app.key("ctrl+a")
    app.key("ctrl+x")
    wait_until(lambda: page(rig, "document.getElementById('field').value") == "", 10,
               "the field cut empty")


def test_editing_keys_reach_the_page_before_the_menu(rig, product):
    """A page's own editor sees Ctrl+A and Ctrl+Z and may keep them."""
    app, load = start(rig, "<input id='field' autocomplete='off' value='kept as is'>"
                           "<script>field.addEventListener('keydown', (e) => {"
                           " if (e.ctrlKey && 'az'.includes(e.key)) { e.preventDefault();"
                           " __rig.beacon('key', {key: e.key}); } })</script>")
    click_in_page_and_settle(rig, app, load, 60, 10)
    wait_focused(rig, "field")
    page(rig, "field.setSelectionRange(0, 0), null")
    app.key("ctrl+a")
    assert rig.world.wait_for_beacon(event="key", host=APP_HOST)["key"] == "a"
    app.key("ctrl+z")
    wait_until(lambda: len(rig.world.beacons(host=APP_HOST, event="key")) == 2, 10,
               "the page to see ctrl+z")
    # The page kept both keys: nothing was selected, nothing undone.
    assert page(rig, "[field.value, field.selectionStart, field.selectionEnd]") == [
        "kept as is", 0, 0]


def test_f11_puts_the_window_into_full_screen_and_back(rig, product):
    with full_screen_manager(rig.display) as requests:
        app, load = start(rig)
        bar = menubar_height(app, load)
        app.key("F11")
        wait_until(lambda: requests == ["enter"], 10, "a full-screen request", lambda: requests)
        wait_until(lambda: page(rig, "innerWidth") == 1920, 10, "the page at screen width")
        app.key("F11")
        # GTK took the granted state in: the second press asks to leave.
        wait_until(lambda: requests == ["enter", "leave"], 10, "a request to leave",
                   lambda: requests)
        wait_until(lambda: page(rig, "[innerWidth, innerHeight]") == [1280, 820], 10,
                   "the page back at 1280x820")
        assert menubar_height(app, load) == bar


def test_element_full_screen_is_allowed_and_hides_the_menubar(rig, product):
    with full_screen_manager(rig.display) as requests:
        app, load = start(rig, "<button id='go' style='position:absolute;left:50px;top:50px;"
                               "width:200px;height:40px'>full</button>"
                               "<script>go.onclick = () => document.documentElement"
                               ".requestFullscreen().then(() => __rig.beacon('full'),"
                               " (e) => __rig.beacon('refused', {error: String(e)}))</script>")
        click_in_page(app, load, 150, 70)
        rig.world.wait_for_beacon(event="full", host=APP_HOST)
        assert requests == ["enter"]
        # The element has the whole screen: no menubar above it.
        wait_until(lambda: page(rig, "[innerWidth, innerHeight]") == [1920, 1080], 10,
                   "the element at screen size", lambda: page(rig, "[innerWidth, innerHeight]"))
        page(rig, "document.exitFullscreen().then(() => null)")
        wait_until(lambda: page(rig, "[innerWidth, innerHeight]") == [1280, 820], 10,
                   "the page back at 1280x820", lambda: page(rig, "[innerWidth, innerHeight]"))


def test_about_shows_the_name_and_version(rig, product):
    app, _ = start(rig)
    menu = open_menu(rig, app, 40)
    _, x, y, width, height = menu
    time.sleep(0.7)  # the menu takes input once it is drawn
    # The first entry of the application menu; GTK's popup has a margin of
    # its own around the entries.
    xdotool("mousemove", "--sync", str(x + width // 2), str(y + 26), display=rig.display)
    xdotool("click", "1", display=rig.display)
    about = wait_until(lambda: rig.visible_windows(name=f"About {TITLE}") or None, 10,
                       "the About window", lambda: x11.top_level_windows(rig.display))[0]
    # The panel's texts are selectable labels: the focused one owns the X
    # PRIMARY selection, so each can be read as any other client reads it.
    xdotool("windowfocus", "--sync", str(about), display=rig.display)
    wait_until(lambda: read_clipboard(rig.display, "PRIMARY") == TITLE, 10, "the name",
               lambda: read_clipboard(rig.display, "PRIMARY"))
    xdotool("key", "Tab", display=rig.display)
    wait_until(lambda: read_clipboard(rig.display, "PRIMARY") == "1.0.1", 10, "the version",
               lambda: read_clipboard(rig.display, "PRIMARY"))
    time.sleep(1)
    subprocess.run(["import", "-display", rig.display, "-window", str(about),
                    str(SHOTS / "about.png")], capture_output=True, timeout=30)
    print(f"\nscreenshot of the About panel: {SHOTS / 'about.png'}")
    # The menu's Quit still ends the run at once with the panel open.
    app.key("ctrl+q")
    assert app.wait_exit(15) == 0


def test_page_dialogs_return_at_once_and_show_nothing(rig, product):
    start(rig)
    before = rig.visible_windows()
    result = page(rig, """(() => {
        const t0 = performance.now();
        const a = alert("a");
        const c = confirm("c");
        const p = prompt("p", "default");
        return {alert: a === undefined, confirm: c, prompt: p, ms: performance.now() - t0};
    })()""")
    print(f"\nalert + confirm + prompt returned in {result['ms']} ms (in page)")
    assert (result["alert"], result["confirm"], result["prompt"]) == (True, False, None)
    time.sleep(0.5)
    assert new_windows(rig, before) == []


def test_new_window_requests_are_refused(rig, product):
    app, load = start(rig, "<button id='newwin' style='position:absolute;left:50px;top:50px;"
                           "width:200px;height:40px'>open</button>"
                           "<script>newwin.onclick = () => __rig.beacon('opened', "
                           "{isNull: window.open() === null})</script>")
    before = rig.visible_windows()
    click_in_page(app, load, 150, 70)  # a user gesture: the request reaches the web view
    assert rig.world.wait_for_beacon(event="opened", host=APP_HOST)["isNull"] is True
    time.sleep(0.5)
    assert new_windows(rig, before) == []
    assert page(rig, "[__rig.doc, location.href]") == [load["doc"], load["href"]]


FILE_INPUT = ("<input type='file' id='files' multiple accept='image/*' "
              "style='position:absolute;left:50px;top:50px;width:300px;height:40px'>"
              "<script>files.onchange = () => __rig.beacon('files', "
              "{names: [...files.files].map(f => f.name)})</script>")


def open_chooser(rig, app, load):
    before = rig.visible_windows()
    click_in_page(app, load, 120, 70)
    # The title says that several files may be chosen.
    return wait_until(lambda: rig.visible_windows(name="Open Files") or None, 20,
                      "the file panel", lambda: x11.top_level_windows(rig.display)), before


def click_open_button(rig, chooser):
    """The chooser's Open button, at its bottom right. (Return would open only
    the row under the cursor.)"""
    text = xdotool("getwindowgeometry", "--shell", str(chooser), display=rig.display)
    size = dict(line.split("=", 1) for line in text.split())
    xdotool("mousemove", "--window", str(chooser), "--sync", str(int(size["WIDTH"]) - 40),
            str(int(size["HEIGHT"]) - 23), display=rig.display)
    xdotool("click", "1", display=rig.display)


def click_selected_row(rig, chooser):
    """Clicks the middle of the panel's highlighted (selected) row, found in
    a picture of the panel by the theme's selection blue; nothing if none.
    The bottom strip, where the Open button may be blue too, is left out."""
    shot = SHOTS / "file-chooser-before.png"
    subprocess.run(["import", "-display", rig.display, "-window", str(chooser), str(shot)],
                   capture_output=True, timeout=30, check=True)
    box = subprocess.run(["convert", str(shot), "-gravity", "south", "-chop", "0x70",
                          "+gravity", "-fuzz", "10%", "-fill", "black", "+opaque", "#3584e4",
                          "-fill", "white", "-opaque", "#3584e4", "-format", "%@", "info:"], capture_output=True, text=True, timeout=30).stdout.strip()
    match = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", box)
    if not match or int(match[2]) < 10:
        return
    width, height, left, top = map(int, match.groups())
    xdotool("mousemove", "--window", str(chooser), "--sync", str(left + width // 2),
            str(top + height // 2), display=rig.display)
    xdotool("click", "1", display=rig.display)
    time.sleep(0.5)


def test_file_input_takes_several_files_of_any_type_and_cancel_keeps_them(rig, product, tmp_path):
    folder = tmp_path / "pick"
    folder.mkdir()
    (folder / "notes.txt").write_text("not an image")
    (folder / "plan.txt").write_text("not an image either")
    app, load = start(rig, FILE_INPUT)

    chooser, _ = open_chooser(rig, app, load)
    time.sleep(2.5)  # the panel takes keys once it is drawn
    xdotool("windowfocus", "--sync", str(chooser[0]), display=rig.display)
    # Typing a path opens the location entry; Enter there enters the folder.
    xdotool("type", "--delay", "20", f"{folder}/", display=rig.display)
    time.sleep(1.5)  # the entry completes the path as it goes
    xdotool("key", "Return", display=rig.display)
    time.sleep(1.5)
    # Whether the file list has the focus after that differs (GTK 4.18 often
    # leaves it elsewhere): a click on the row the panel selected gives it the
    # focus, then everything shown is selected. With no filter both text
    # files are there, though the input accepts only images.
    click_selected_row(rig, chooser[0])
    xdotool("key", "ctrl+a", display=rig.display)
    time.sleep(0.5)
    subprocess.run(["import", "-display", rig.display, "-window", str(chooser[0]),
                    str(SHOTS / "file-chooser.png")], capture_output=True, timeout=30)
    click_open_button(rig, chooser[0])
    chosen = rig.world.wait_for_beacon(event="files", host=APP_HOST)
    assert sorted(chosen["names"]) == ["notes.txt", "plan.txt"]
    wait_until(lambda: rig.visible_windows(name="Open Files") == [], 10, "the panel to close")

    # Cancelled: the input keeps both files and no change event fires.
    chooser, _ = open_chooser(rig, app, load)
    time.sleep(1)
    xdotool("windowfocus", "--sync", str(chooser[0]), display=rig.display)
    xdotool("key", "Escape", display=rig.display)
    wait_until(lambda: rig.visible_windows(name="Open Files") == [], 10, "the panel to close")
    time.sleep(0.5)
    assert sorted(page(rig, "[...files.files].map(f => f.name)")) == ["notes.txt", "plan.txt"]
    assert len(rig.world.beacons(host=APP_HOST, event="files")) == 1


def test_downloads_write_nothing_and_the_page_stays(rig, product):
    rig.world.route(APP_HOST, "/file.bin", body=b"\x00binary" * 100,
                    content_type="application/octet-stream")
    rig.world.route(APP_HOST, "/attachment", body="attached text", content_type="text/plain",
                    headers={"Content-Disposition": "attachment; filename=attached.txt"})
    links = ("<a id='dl' download href='/file.bin'>download attribute</a>"
             "<a id='att' href='/attachment'>attachment</a>"
             "<a id='blob' download='made.txt'>blob</a>"
             "<script>blob.href = URL.createObjectURL(new Blob(['made in page']))</script>")
    style = ("<style>a{position:absolute;left:50px;width:300px;height:30px;display:block}"
             "#dl{top:40px}#att{top:100px}#blob{top:160px}</style>")
    app, load = start(rig, style + links)
    before = home_files(rig)
    for y in (55, 115, 175):
        click_in_page(app, load, 120, y)
        time.sleep(1.5)
    rig.world.wait_for_request(lambda r: r.path == "/attachment")
    time.sleep(1)
    assert page(rig, "[__rig.doc, location.href]") == [load["doc"], load["href"]]
    assert not (rig.profile.home / "Downloads").exists() or \
        list((rig.profile.home / "Downloads").iterdir()) == []
    assert home_files(rig) == before
    names = {p.name for p in rig.profile.root.rglob("*")}
    assert not names & {"file.bin", "attached.txt", "made.txt"}
    assert app.running()


def test_document_title_never_reaches_the_window_title(rig, product):
    app, _ = start(rig)
    page(rig, "document.title = 'Changed by the page', null")
    time.sleep(1)
    assert page(rig, "document.title") == "Changed by the page"
    assert app.title() == TITLE


def test_keys_reach_the_page_after_the_pointer_crossed_the_menubar(rig, product):
    app, load = start(rig, "<input id='field' autocomplete='off' style='position:absolute;"
                           "left:50px;top:50px;width:300px;height:40px'>")
    click_in_page(app, load, 150, 70)
    wait_focused(rig, "field")
    # Over the bar's items and back into the page, without a click.
    for x in (40, 115, 160, 205):
        xdotool("mousemove", "--window", str(app.window()), "--sync", str(x), "10",
                display=rig.display)
        time.sleep(0.2)
    xdotool("mousemove", "--window", str(app.window()), "--sync", "600", "400",
            display=rig.display)
    time.sleep(0.3)
    app.type("typed after hover")
    wait_until(lambda: page(rig, "document.getElementById('field').value")
               == "typed after hover", 10, "the typed text in the field",
               lambda: page(rig, "document.getElementById('field').value"))

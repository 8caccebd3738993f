"""The transcript events the driver writes, as the tests expect them.

Each function gives one event exactly as a line of the transcript reads
back (a dict), so a test states a whole run as a list of these.
"""


def start():
    return {"event": "start"}


def box(caption, text, icon, buttons, default=None):
    """A message box; the default button is the first one unless given."""
    return {"event": "box", "caption": caption, "text": text, "icon": icon,
            "buttons": list(buttons), "default": buttons[0] if default is None else default}


def press(button):
    return {"event": "press", "button": button}


def window(class_name, title):
    return {"event": "window", "class": class_name, "title": title}


def title(text):
    return {"event": "title", "text": text}


def control(control_id, class_name, text, visible=True, enabled=True, checked=False,
            default=False):
    return {"event": "control", "id": control_id, "class": class_name, "text": text,
            "visible": visible, "enabled": enabled, "checked": checked, "default": default}


def click(control_id):
    return {"event": "click", "id": control_id}


def typed(control_id, text):
    return {"event": "type", "id": control_id, "text": text}


def exit(code):  # noqa: A001 - named after the event
    return {"event": "exit", "code": code}


def screenshot(width, height):
    return {"event": "screenshot", "width": width, "height": height}


def timeout(waiting_for, after_ms):
    return {"event": "timeout", "waiting-for": waiting_for, "after-ms": after_ms}


def killed():
    return {"event": "killed"}


def error(message):
    return {"event": "error", "message": message}


def default(control_id):
    """The dialog's default button as the dialog manager names it."""
    return {"event": "default", "id": control_id}


def select(title):
    return {"event": "select", "title": title}


def key(control_id, name):
    return {"event": "key", "id": control_id, "key": name}


def mouse_click(control_id):
    return {"event": "mouse-click", "id": control_id}


def shift(down):
    return {"event": "shift", "down": down}


def insert_disk(drive, name):
    return {"event": "insert-disk", "drive": drive, "disk": name}


def eject_disk(drive):
    return {"event": "eject-disk", "drive": drive}

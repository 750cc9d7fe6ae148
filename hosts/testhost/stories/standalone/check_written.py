"""check_written.py FILE.8bf TEMPLATE GROUP NAME [SETTINGS.reg]: FILE is a
standalone written from TEMPLATE (same size, a Windows module) whose filter
block carries GROUP and NAME; with SETTINGS.reg, the plug-in remembered
TEMPLATE there as "TemplateFile"."""
import sys
from pathlib import Path


def main():
    path, template, group, name = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4]
    if not path.exists():
        sys.exit(f"{path} was not written")
    data = path.read_bytes()
    if data[:2] != b"MZ" or len(data) != template.stat().st_size:
        sys.exit(f"{path} is no copy of {template}")
    if group.encode("latin-1").ljust(24, b"\0") + name.encode("latin-1") + b"\0" not in data:
        sys.exit(f"{path} holds no filter block of group {group} and name {name}")
    if len(sys.argv) > 5:
        settings = Path(sys.argv[5]).read_text(encoding="latin-1")
        if '"TemplateFile"=' not in settings:
            sys.exit(f"{sys.argv[5]} does not remember the template")


if __name__ == "__main__":
    main()

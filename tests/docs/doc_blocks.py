"""The fenced blocks of the documentation and what the doc tests do with them.

The fence's info string decides (docs/README.md, "Examples are tests"):
  sh            run with bash
  sh display    run with the offscreen Qt platform as the display
  sh norun      shown only
  cpp           compiled against the installed headers
  cpp norun     shown only
  cmake, text   shown only
"""

import re
from dataclasses import dataclass, field

KNOWN_INFO = {"sh", "sh display", "sh norun", "cpp", "cpp norun", "cmake", "text"}


@dataclass
class Block:
    path: str
    line: int  # of the opening fence, 1-based
    info: str
    lines: list = field(default_factory=list)

    @property
    def language(self):
        return self.info.split()[0] if self.info else ""

    @property
    def runs(self):
        return self.language == "sh" and "norun" not in self.info.split()

    @property
    def compiles(self):
        return self.language == "cpp" and "norun" not in self.info.split()

    @property
    def needs_display(self):
        return "display" in self.info.split()


def read_blocks(path):
    blocks, current = [], None
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, start=1):
            text = text.rstrip("\n")
            if current is None:
                m = re.match(r"^```(.*)$", text)
                if m:
                    current = Block(path, number, m.group(1).strip())
            elif text == "```":
                blocks.append(current)
                current = None
            else:
                current.lines.append(text)
    if current is not None:
        raise SystemExit(f"{path}:{current.line}: the block is never closed")
    return blocks


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = heading.strip().lower()
    text = re.sub(r"[`*_]", "", text)
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    found, in_block = set(), False
    with open(path, encoding="utf-8") as f:
        for text in f:
            if text.startswith("```"):
                in_block = not in_block
            elif not in_block and text.startswith("#"):
                found.add(slug(text.lstrip("#")))
    return found

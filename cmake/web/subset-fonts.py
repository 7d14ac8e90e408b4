#!/usr/bin/python3
"""Cuts the Simplified Chinese faces of Noto Sans CJK down to the characters the game shows.

    subset-fonts.py --fonts DIR --out DIR FILE...

Every non-ASCII character in the given files (content, texts in code, the page) is kept,
with printable ASCII and the full-width punctuation, digits and yen sign that numbers and
texts put together at run time use. The browser build runs this whenever one of those files
changes, so a new text never shows as empty boxes; run it by hand to look at the result
(OUT/characters.txt lists what was kept). Uses Debian's python3-fonttools.
"""
import argparse
import pathlib
import sys

from fontTools import subset

FACES = {"Regular": "NotoSansCJK-Regular.ttc", "Bold": "NotoSansCJK-Bold.ttc"}
SIMPLIFIED_CHINESE_FACE = 2  # inside the .ttc collections
ALWAYS = "".join(chr(c) for c in range(0x20, 0x7F)) + (
    "，。、！？：；“”‘’（）《》【】…—～·￥％＋－＝／０１２３４５６７８９"
)


def characters(files):
    found = set(ALWAYS)
    for name in files:
        text = pathlib.Path(name).read_text(encoding="utf-8", errors="ignore")
        found.update(c for c in text if ord(c) > 0x7F and c.isprintable())
    return "".join(sorted(found))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    chars = characters(args.files)
    args.out.mkdir(parents=True, exist_ok=True)
    (args.out / "characters.txt").write_text(chars + "\n", encoding="utf-8")
    for weight, collection in FACES.items():
        source = args.fonts / collection
        if not source.is_file():
            sys.exit(f"subset-fonts: {source} is missing (Debian package fonts-noto-cjk)")
        options = subset.Options()
        options.font_number = SIMPLIFIED_CHINESE_FACE
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.desubroutinize = True  # compresses better on the wire
        font = subset.load_font(str(source), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=chars)
        subsetter.subset(font)
        subset.save_font(font, str(args.out / f"NotoSansSC-{weight}.otf"), options)
    print(f"subset-fonts: {len(chars)} characters in {args.out}")


if __name__ == "__main__":
    main()

"""Reads an RTF file through unrtf and prints its table rows and other text as JSON."""
import html.parser
import json
import subprocess
import sys


class Tables(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.text, self.cell = [], [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = ""
        elif tag == "br" and self.cell is not None:
            self.cell += "\n"

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(self.cell.strip(" "))
            self.cell = None

    def handle_data(self, data):
        # Line breaks of the HTML source are layout; a <br> is the document's line break.
        data = data.replace("\n", "")
        if self.cell is not None:
            self.cell += data
        elif data.strip():
            self.text.append(data.strip())


def main():
    done = subprocess.run(["unrtf", "--html", sys.argv[1]], capture_output=True, check=True)
    parser = Tables()
    parser.feed(done.stdout.decode("utf-8"))
    print(json.dumps({"rows": parser.rows, "text": parser.text}, ensure_ascii=False))


main()

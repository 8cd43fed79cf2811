#!/usr/bin/python3
"""Splits a batch of sources (the members of a unity source) into parts
whose sources can be compiled together: no two sources of a part define a
name of their own (internal linkage) alike, so that no helper of one source
meets, or silently overloads, a helper of another.

    batch_parts.py <source>...

prints one line per part, the sources' indexes (from 0) separated by
spaces, and then a line "clash <name> <source> <source>" for each name that
kept two sources apart. The names of a source are those it defines where
no other source can see them: in an unnamed namespace, with `static` at
namespace scope, const and constexpr variables at namespace scope, and its
macros (aliases are left out: one given again is the same, or an error).
A source that brings a namespace into scope with `using namespace` (other
than the standard literals) would change what the names of the sources
after it mean: it comes last in its part, one such source a part.

The reading is a light one (comments, strings, braces, statements), not a
compiler's: a clash it misses still fails to compile, and the batch is then
compiled in parts.
"""
import re
import sys

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
TOKEN = re.compile(r'R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/|[{};]|\n',
                   re.S)
KEYWORDS = {"const", "constexpr", "static", "inline", "extern", "thread_local", "volatile", "mutable",
            "unsigned", "signed", "long", "short", "int", "char", "bool", "double", "float", "void", "auto",
            "struct", "class", "enum", "union", "typename", "template", "operator", "noexcept", "override",
            "final", "decltype", "consteval", "constinit", "std"}
APART = "*apart*"


def plain(text):
    """The text with comments, strings and character literals blanked and
    preprocessor lines (with their continuations) taken out."""
    out = []
    position = 0
    for match in TOKEN.finditer(text):
        piece = match.group(0)
        if piece in "{};\n":
            continue
        out.append(text[position:match.start()])
        out.append(" " if not piece.startswith(("\"", "'", "R\"")) else "\"\"")
        position = match.end()
    out.append(text[position:])
    lines = []
    continued = False
    for line in "".join(out).split("\n"):
        if continued or line.lstrip().startswith("#"):
            continued = line.endswith("\\")
            lines.append("")
            continue
        lines.append(line)
    return "\n".join(lines)


def declared_name(head):
    """The name a declaration at namespace scope declares, or None."""
    words = head.replace("\n", " ").strip()
    if not words or words.startswith(("using namespace", "namespace", "extern \"", "friend", "return")):
        return None
    words = re.sub(r"^template\s*<.*?>\s*", "", words)
    kind = re.match(r"(?:typedef\s+)?(?:enum\s+class|enum\s+struct|struct|class|enum|union)\s+([A-Za-z_]\w*)", words)
    if kind:
        return kind.group(1)
    if re.match(r"using\s|typedef\s", words):
        return None  # an alias again is the same alias, or an error
    if re.match(r"[A-Z][A-Z0-9_]*\s*\(", words) or re.match(r"void\s+PrintTo\s*\(", words) \
            or re.search(r"\boperator\b", words.split("(")[0]):
        return None  # a macro's use (TEST_F), or a printer or operator that overloads on purpose
    # A function: the name before the first "(" outside angle brackets.
    depth = 0
    for index, char in enumerate(words):
        if char == "<":
            depth += 1
        elif char == ">" and depth:
            depth -= 1
        elif depth == 0 and char in "(=[{":
            before = re.findall(r"(operator\s*\S+|~?[A-Za-z_]\w*)\s*$", words[:index])
            if before and before[0] not in KEYWORDS:
                return before[0].replace(" ", "")
            return None
    names = [w for w in IDENTIFIER.findall(words) if w not in KEYWORDS]
    return names[-1] if names else None


def own_names(path):
    """The names the source keeps to itself, and APART when it must be
    compiled apart."""
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
    except OSError:
        return {APART}
    names = set()
    for line in text.split("\n"):
        macro = re.match(r"\s*#\s*define\s+([A-Za-z_]\w*)", line)
        if macro:
            names.add("#" + macro.group(1))
        using = re.match(r"\s*using\s+namespace\s+([\w:]+)\s*;", line)
        if using and not using.group(1).endswith("_literals"):
            names.add(APART)
    text = plain(text)
    scope = []
    head = ""
    parentheses = 0  # braces and semicolons inside parentheses (a macro's lambdas) end nothing
    for piece in re.split(r"([{};()])", text):
        if piece in ("(", ")"):
            parentheses = parentheses + 1 if piece == "(" else max(0, parentheses - 1)
            head += piece
            continue
        if piece not in ("{", "}", ";") or parentheses:
            head += piece
            continue
        inside_namespace = all(kind != "other" for kind in scope)
        anonymous = inside_namespace and "anon" in scope
        if piece == "}":
            if scope:
                scope.pop()
            head = ""
            continue
        opens_namespace = re.search(r"(?:^|\s)namespace(\s+[\w:]+)?\s*$", head)
        if inside_namespace and not opens_namespace:
            words = head.strip()
            internal = anonymous or re.match(r"(?:(?:inline|static|constexpr|const|template\s*<.*?>)\s+)*static\b",
                                             words)
            if not internal and piece == ";" and re.match(r"(?:static\s+)?(?:constexpr|const)\b", words) \
                    and not re.match(r"\S*\s*(?:inline|extern)\b", words) and "(" not in words.split("=")[0]:
                internal = True
            if internal:
                name = declared_name(words)
                if name:
                    names.add(name)
        if piece == "{":
            if opens_namespace:
                scope.append("anon" if opens_namespace.group(1) is None else "namespace")
            else:
                scope.append("other")
        head = ""
    return names


def main(sources):
    owned = [own_names(source) for source in sources]
    parts = []  # [indexes, names, the source that must come last or None]
    clashes = []
    for index, names in enumerate(owned):
        apart = APART in names
        names = names - {APART}
        placed = False
        for part in parts:
            if apart and part[2] is not None:
                continue
            common = names & part[1]
            if not common:
                if apart:
                    part[2] = index
                else:
                    part[0].append(index)
                part[1].update(names)
                placed = True
                break
            for name in sorted(common):
                others = part[0] + ([part[2]] if part[2] is not None else [])
                other = next(i for i in others if name in owned[i])
                clashes.append((name, sources[other], sources[index]))
        if not placed:
            parts.append([[] if apart else [index], set(names), index if apart else None])
    for indexes, _, last in parts:
        print(" ".join(str(i) for i in indexes + ([last] if last is not None else [])))
    seen = set()
    for clash in clashes:
        if clash not in seen:
            seen.add(clash)
            print("clash %s %s %s" % (clash[0].lstrip("#"), clash[1], clash[2]))


if __name__ == "__main__":
    main(sys.argv[1:])

# Sourced by the scripts that build the game's libraries from Debian's source
# packages (scripts/web.sh, scripts/windows.sh). The caller sets `cache` (its
# cache folder) and `sources` (the source packages it needs) and defines
# log(); fetch_sources then unpacks every package not yet in $cache/src.
# Sources are fetched with a private apt state that reads the same archive
# the machine already uses; the system's apt configuration is never changed.

# Writes deb-src entries for the Debian archive the machine installs from:
# every "deb" entry whose suite is this release (or its -updates/-security).
write_deb_src() {
  local codename out=$1
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "debian-sources: cannot tell the Debian release from /etc/os-release" >&2; exit 1; }
  python3 - "$codename" "$out" <<'EOF'
import glob, re, sys
codename, out = sys.argv[1], sys.argv[2]
ok = lambda s: s == codename or s.startswith(codename + "-")
lines = []
def add(uri, suite, comps, signed):
    opt = f"[signed-by={signed}] " if signed else ""
    lines.append(f"deb-src {opt}{uri} {suite} {' '.join(comps)}")
for f in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        text = open(f).read()
    except OSError:
        continue
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        m = re.match(r"deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
        if m and ok(m.group(3)):
            s = re.search(r"signed-by=(\S+?)[\s\]]", m.group(1) or "")
            add(m.group(2), m.group(3), m.group(4).split(), s.group(1) if s else None)
for f in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(f).read()):
        fields, key = {}, None
        for line in stanza.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0].isspace() and key:
                fields[key] += " " + line.strip()
            elif ":" in line:
                key, val = line.split(":", 1)
                key = key.strip().lower(); fields[key] = val.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                if ok(suite):
                    add(uri, suite, fields.get("components", "main").split(), fields.get("signed-by"))
if not lines:
    sys.exit("debian-sources: no Debian archive entry found in /etc/apt/sources.list*")
open(out, "w").write("\n".join(lines) + "\n")
EOF
}

fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/src" "$cache/dl"
  write_deb_src "$apt/sources.list.d/debian-src.list"
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User="$(id -un)")
  log "reading the archive's source index (private apt state in $apt)"
  apt-get "${opts[@]}" -qq update
  for s in "${sources[@]}"; do
    if [ -n "$(ls -d "$cache/src/$s"-[0-9]*/ 2>/dev/null)" ]; then continue; fi
    log "fetching source package $s"
    rm -rf "$cache/dl/$s" && mkdir -p "$cache/dl/$s"
    (cd "$cache/dl/$s" && apt-get "${opts[@]}" -qq source --download-only "$s")
    local dsc version
    dsc=$(ls "$cache/dl/$s"/*.dsc)
    version=$(basename "$dsc" .dsc | sed 's/^[^_]*_//')
    rm -rf "$cache/src/.unpacking"
    dpkg-source --no-check -x "$dsc" "$cache/src/.unpacking" >/dev/null
    mv "$cache/src/.unpacking" "$cache/src/$s-$version"
    rm -f "$cache/src/"*.tar.* "$cache/src/"*.asc
    rm -rf "$cache/dl/$s"
  done
}


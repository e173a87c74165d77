#!/bin/bash
# SPDX-License-Identifier: Zlib
# Lighthouse's scores for the browser build, as served by web/serve.py, with Debian's chromium:
# the mobile preset (a mid-range phone on a slow 4G link, simulated) and the desktop preset,
# RUNS times each; prints each run's four scores and, for the last run, every audit that did
# not pass. A benchmark, not a test: the scores move with the machine's load.
#
# Lighthouse comes from the npm registry, installed by this script into build-web/lighthouse/
# (version LIGHTHOUSE_VERSION, 12.8.2 by default, which runs on Debian 12's nodejs 18 and on
# later ones). Build the site first: ./web.sh --no-serve. SITE-DIR measures another build of
# the site instead (such as an earlier commit's that bench/web_perf.sh built).
#
# usage: bench/lighthouse.sh [RUNS [SITE-DIR]]        (3 and build-web/site by default)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-3}
VERSION=${LIGHTHOUSE_VERSION:-12.8.2}
SITE=${2:-build-web/site}
[ -f "$SITE/index.html" ] || { echo "no site in $SITE: ./web.sh --no-serve builds it" >&2; exit 1; }
source tools/deps.sh
install_missing chromium python3
command -v npm >/dev/null || install_missing npm

TOOL=build-web/lighthouse
if [ "$("$TOOL/node_modules/.bin/lighthouse" --version 2>/dev/null)" != "$VERSION" ]; then
    mkdir -p "$TOOL"
    npm install --prefix "$TOOL" --no-audit --no-fund --silent "lighthouse@$VERSION"
fi

OUT=$(mktemp -d)
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 web/serve.py "$SITE" "$port" &
server=$!
trap 'kill "$server"; rm -rf "$OUT"' EXIT
for _ in $(seq 50); do
    /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" \
        2>/dev/null && break
    sleep 0.1
done

echo "Lighthouse $VERSION, $(chromium --version 2>/dev/null | head -1), load average $(cut -d' ' -f1-3 /proc/loadavg)"
for preset in mobile desktop; do
    for run in $(seq "$RUNS"); do
        args=()
        [ "$preset" = desktop ] && args=(--preset=desktop)
        CHROME_PATH=/usr/bin/chromium "$TOOL/node_modules/.bin/lighthouse" \
            "http://127.0.0.1:$port/" "${args[@]}" --quiet --output=json \
            --output-path="$OUT/$preset-$run.json" \
            --chrome-flags="--headless=new --no-sandbox --disable-gpu --mute-audio"
    done
done

/usr/bin/python3 - "$OUT" "$RUNS" <<'EOF'
import json
import sys

out, runs = sys.argv[1], int(sys.argv[2])
for preset in ("mobile", "desktop"):
    for run in range(1, runs + 1):
        report = json.load(open("%s/%s-%d.json" % (out, preset, run)))
        scores = {c["title"]: round(100 * (c["score"] or 0)) for c in report["categories"].values()}
        metrics = ", ".join("%s %s" % (report["audits"][m]["title"],
                                        report["audits"][m]["displayValue"])
                            for m in ("first-contentful-paint", "largest-contentful-paint",
                                      "total-blocking-time", "cumulative-layout-shift",
                                      "speed-index"))
        print("%-7s run %d: %s (%s)" % (
            preset, run, ", ".join("%s %d" % kv for kv in scores.items()), metrics))
    for category in report["categories"].values():
        for ref in category["auditRefs"]:
            audit = report["audits"][ref["id"]]
            if ref["weight"] > 0 and audit["score"] is not None and audit["score"] < 1:
                print("  %s, not passed: %s (%s)" % (category["title"], audit["title"],
                                                   audit.get("displayValue", audit["score"])))
                for item in (audit.get("details") or {}).get("items", [])[:5]:
                    print("    %s" % {k: v for k, v in item.items() if isinstance(v, (str, int, float))})
EOF

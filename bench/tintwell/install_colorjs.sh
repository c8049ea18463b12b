#!/usr/bin/env bash
# Installs the reference of the CSS color benchmark, colorjs.io from the npm registry, into
# BUILD_DIR/bench/colorjs, with Debian's nodejs (and npm, where nodejs does not bring it).
# Only the benchmark uses it; the programs never do. Usage: install_colorjs.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
folder=$(cd "${1:?usage: install_colorjs.sh BUILD_DIR}" && pwd)/bench/colorjs
version=0.7.1
purpose="runs colorjs.io, the reference of the CSS color benchmark"
command -v node >/dev/null 2>&1 || "$root/scripts/setup" --for "$purpose" nodejs
command -v npm >/dev/null 2>&1 || "$root/scripts/setup" --for "$purpose" npm
if [ "$(node -p "require('$folder/node_modules/colorjs.io/package.json').version" 2>/dev/null)" != "$version" ]; then
    mkdir -p "$folder"
    echo "bench: npm install colorjs.io@$version into $folder"
    npm install --prefix "$folder" --no-audit --no-fund --silent "colorjs.io@$version" >/dev/null
fi

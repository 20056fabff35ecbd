#!/usr/bin/env bash
# Runs a Quillory service for local play: HTTPS on 127.0.0.1 with a certificate authority of
# its own, the embedded database and the demo packs.
#
#   local_service.sh DATA_DIR PORT
#
# The first run creates DATA_DIR/tls/ca.pem (the authority a client must trust) and a server
# certificate signed by it; later runs reuse them. Prints "ca: PATH" and then replaces itself
# with the service, so killing this script's process stops the service.
# QUILLORY_SERVER names the binary (default: quillory-server of the debug build, else PATH).
# The game's web build (tools/build_web.sh) is served at / when it has been built;
# QUILLORY_WEB_ROOT names another folder for it.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 DATA_DIR PORT" >&2
    exit 2
fi
data_dir=$1
port=$2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
server=${QUILLORY_SERVER:-$repo/build/debug/server/quillory-server}
if [[ ! -x $server ]]; then
    server=$(command -v quillory-server) || { echo "quillory-server not found; set QUILLORY_SERVER" >&2; exit 1; }
fi

tls=$data_dir/tls
mkdir -p "$tls"
if [[ ! -s $tls/server.pem || ! -s $tls/ca.pem ]]; then
    (
        umask 077
        cd "$tls"
        openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout ca.key -out ca.pem \
            -subj "/CN=Quillory Local Authority" \
            -addext "basicConstraints=critical,CA:TRUE" \
            -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
        openssl req -newkey rsa:2048 -nodes -sha256 -keyout server.key -out server.csr \
            -subj "/CN=localhost" 2>/dev/null
        printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
            "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" \
            >server.ext
        openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 \
            -days 825 -extfile server.ext -out server.pem 2>/dev/null
        rm -f server.csr server.ext ca.srl
        chmod 644 ca.pem server.pem
    )
fi

web_root=${QUILLORY_WEB_ROOT:-$repo/build/web/dist}
web_flags=()
if [[ -f $web_root/index.html ]]; then
    web_flags=(--web-root "$web_root")
    echo "web root: $(cd "$web_root" && pwd)"
fi

database=sqlite:$data_dir/quillory.sqlite3
"$server" migrate --database "$database" --seed-demo-packs >/dev/null
echo "ca: $(cd "$tls" && pwd)/ca.pem"
exec "$server" serve --listen "127.0.0.1:$port" --database "$database" \
    --tls-cert "$tls/server.pem" --tls-key "$tls/server.key" --access-log "$data_dir/access.log" \
    "${web_flags[@]}"

"""A throw-away certificate authority and one server certificate for every test
host, made with openssl."""

import dataclasses
import pathlib
import subprocess

from . import hosts


@dataclasses.dataclass(frozen=True)
class TestPki:
    ca_cert: pathlib.Path
    server_cert: pathlib.Path
    server_key: pathlib.Path
    # System bundle followed by the test CA: what the application is made to
    # trust inside its private mount namespace.
    trust_bundle: pathlib.Path


SYSTEM_BUNDLE = pathlib.Path("/etc/ssl/certs/ca-certificates.crt")


def _openssl(*args: str) -> None:
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_pki(directory: pathlib.Path) -> TestPki:
    directory.mkdir(parents=True, exist_ok=True)
    ca_key, ca_cert = directory / "ca.key", directory / "ca.crt"
    key, csr, cert = directory / "server.key", directory / "server.csr", directory / "server.crt"
    ext = directory / "server.ext"

    _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", str(ca_key), "-out", str(ca_cert), "-days", "7",
             "-subj", "/CN=VELTRANO e2e test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    _openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", str(key), "-out", str(csr), "-subj", f"/CN={hosts.APP_HOST}")
    names = ",".join(f"DNS:{h}" for h in (*hosts.ALL_HOSTS, *hosts.WILDCARD_NAMES))
    ext.write_text(
        "basicConstraints=critical,CA:FALSE\n"
        "keyUsage=critical,digitalSignature,keyEncipherment\n"
        "extendedKeyUsage=serverAuth\n"
        f"subjectAltName={names}\n")
    _openssl("x509", "-req", "-in", str(csr), "-CA", str(ca_cert), "-CAkey", str(ca_key),
             "-CAcreateserial", "-days", "7", "-extfile", str(ext), "-out", str(cert))

    bundle = directory / "trust-bundle.crt"
    bundle.write_bytes(SYSTEM_BUNDLE.read_bytes().rstrip(b"\n") + b"\n" + ca_cert.read_bytes())
    return TestPki(ca_cert=ca_cert, server_cert=cert, server_key=key, trust_bundle=bundle)

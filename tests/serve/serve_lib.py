"""Starts `tavrimusic serve` on a free port of 127.0.0.1 for a test, and talks to it.

The server runs with HOME and the working folder in an empty temporary folder, which must
still be empty when it stops: the server writes nothing to disk.
"""
import base64
import json
import os
import signal
import subprocess
import tempfile
import urllib.error
import urllib.request
from pathlib import Path


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body.decode("utf-8"))


class Server:
    """A running server: `with Server(program, "--threads", "2") as server: ...`."""

    def __init__(self, program, *options, locale="C.UTF-8"):
        self.program = program
        self.options = list(options)
        self.locale = locale
        self.process = None
        self.url = None
        self.folder = None
        self.output = []

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tavri-serve-")
        env = dict(os.environ, HOME=self.folder.name, LC_ALL=self.locale)
        self.process = subprocess.Popen(
            [self.program, "serve", "--port", "0", *self.options], cwd=self.folder.name,
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, bufsize=0)
        # The first line names the address: "... http://127.0.0.1:PORT/ ...". Unbuffered, it
        # is read a byte at a time, so the rest stays in the pipe for stop().
        line = self.process.stdout.readline().decode("utf-8")
        self.output.append(line)
        start = line.find("http://")
        if start < 0:
            self.process.kill()
            raise RuntimeError(f"the server did not start: {line!r}")
        self.url = line[start:].split()[0].rstrip("/")
        return self

    def stop(self, timeout=30):
        """Stops the server with SIGTERM; returns its exit status and the rest of its output."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        rest, _ = self.process.communicate(timeout=timeout)
        self.output.append(rest.decode("utf-8"))
        return self.process.returncode, "".join(self.output)

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.stop()
        left = list(Path(self.folder.name).iterdir())
        self.folder.cleanup()
        if left and exc[0] is None:
            raise AssertionError(f"the server wrote to disk: {left}")

    def request(self, path, body=None, content_type="application/json", method=None,
                headers=None, timeout=60):
        data = body
        if isinstance(body, (dict, list)):
            data = json.dumps(body).encode("utf-8")
        elif isinstance(body, str):
            data = body.encode("utf-8")
        request = urllib.request.Request(self.url + path, data=data, method=method)
        if data is not None and content_type:
            request.add_header("Content-Type", content_type)
        for name, value in (headers or {}).items():
            request.add_header(name, value)
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return Answer(response.status, response.headers, response.read())
        except urllib.error.HTTPError as error:
            return Answer(error.code, error.headers, error.read())

    def convert(self, body, **kwargs):
        return self.request("/api/convert", body, **kwargs)

    def download(self, fmt, body, **kwargs):
        return self.request(f"/api/download?format={fmt}", body, **kwargs)


def multipart(fields, files=()):
    """A multipart/form-data body: (content type, bytes) of text fields and (name, filename,
    bytes) files."""
    boundary = "tavriBoundary7MA4YWxkTrZu0gW"
    parts = []
    for name, value in fields.items():
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n'
                     .encode() + value.encode() + b"\r\n")
    for name, filename, content in files:
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"; '
                     f'filename="{filename}"\r\nContent-Type: application/octet-stream\r\n\r\n'
                     .encode() + content + b"\r\n")
    parts.append(f"--{boundary}--\r\n".encode())
    return f"multipart/form-data; boundary={boundary}", b"".join(parts)


def file_body(content, filename, **options):
    return {"file": base64.b64encode(content).decode("ascii"), "filename": filename, **options}

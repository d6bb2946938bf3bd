#!/usr/bin/env python3
"""The real quillibrant-server process, each on 127.0.0.1 and a free port, stopped at the end.

  server_test.py durability --server BIN --variants BIN --postgres DIR --out DIR
      On SQLite (and on PostgreSQL when the tests' server runs, DIR/url): a flood of runs
      from several clients, the server killed with SIGKILL in the middle of it, started
      again: every run it acknowledged is there, and a restart serves the same
      leaderboards. A locked SQLite answers 503 to writes and goes on reading; a full
      disk (a file-size limit on the process) answers 503 and corrupts nothing.
  server_test.py refusals ...
      The page's files and their headers (CSP, nosniff, ETag), paths out of the folder,
      bodies refused before they are read (too large, chunked, compressed), rate limits
      with Retry-After, the short level address, the admin command on a running server's
      store, no secret in the log, and a stop by SIGTERM.
"""
import argparse
import base64
import hashlib
import http.client
import json
import os
import resource
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import threading
import time


class Server:
    """One quillibrant-server process; its address is read from the line it prints."""

    def __init__(self, args, name, store_args, extra=()):
        self.args = args
        self.log_path = os.path.join(args.out, name + '.log')
        self.command = [args.server, '--port', '0', '--reads-per-second', '0', '--writes-per-minute', '0',
                        '--runs-per-minute', '0', *store_args, *extra]
        self.process = None
        self.port = None

    def start(self, file_size_limit=None):
        def limit():
            if file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, resource.RLIM_INFINITY))
        log = open(self.log_path, 'a')
        self.process = subprocess.Popen(self.command, stdout=subprocess.PIPE, stderr=log, text=True,
                                        preexec_fn=limit)
        line = self.process.stdout.readline()
        if 'serving http://127.0.0.1:' not in line:
            self.process.kill()
            raise AssertionError('the server did not start: %r\n%s' % (line, open(self.log_path).read()))
        self.port = int(line.split('127.0.0.1:')[1].split('/')[0])
        return self

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=10)

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=20)
        check(status == 0, 'the server stopped by SIGTERM with status %d' % status)

    def request(self, method, path, body=None, headers=None, timeout=30):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=timeout)
        data = body if isinstance(body, (bytes, str)) or body is None else json.dumps(body)
        connection.request(method, path, body=data, headers=headers or {})
        response = connection.getresponse()
        raw = response.read()
        connection.close()
        answer = json.loads(raw) if response.getheader('Content-Type') == 'application/json' else raw
        return response.status, answer, dict(response.getheaders())


failures = []


def check(condition, what):
    print(('ok   ' if condition else 'FAIL ') + what)
    if not condition:
        failures.append(what)


def run_links(args, count, levels_variant=0, first=0):
    out = subprocess.run([args.variants, str(count), str(levels_variant), str(first)], check=True,
                         capture_output=True, text=True).stdout.split()
    return out


def new_player(server, name):
    status, answer, _ = server.request('POST', '/api/v1/players', {'name': name})
    assert status == 201, (status, answer)
    return answer['secret']


def postgres_store(args, name):
    """A schema of its own in the tests' PostgreSQL server, or None without one."""
    url_file = os.path.join(args.postgres, 'url')
    if not os.path.exists(url_file):
        return None
    url = open(url_file).read().strip()
    psql = shutil.which('psql') or '/usr/lib/postgresql/15/bin/psql'
    schema = '%s_%d' % (name, os.getpid())
    subprocess.run([psql, url, '-q', '-c', 'SET client_min_messages = warning; DROP SCHEMA IF EXISTS %s CASCADE; '
                    'CREATE SCHEMA %s' % (schema, schema)], check=True)
    return ['--database', url + '&options=-csearch_path%3D' + schema]


def flood_kill_restart(args, label, store_args):
    """Runs sent from 8 clients at once; SIGKILL in the middle; every acknowledged run kept."""
    links = run_links(args, 240)
    server = Server(args, 'flood-' + label, store_args, ['--verifiers', '2']).start()
    players = [('P%d' % i, new_player(server, 'P%d' % i)) for i in range(8)]
    acknowledged = {}  # run id -> link
    senders = set()
    lock = threading.Lock()
    next_link = iter(links)

    def client(name, secret):
        while True:
            with lock:
                link = next(next_link, None)
            if link is None:
                return
            try:
                status, answer, _ = server.request('POST', '/api/v1/levels/shipped/runs',
                                                   {'player': name, 'secret': secret, 'run': link}, timeout=10)
            except (OSError, http.client.HTTPException):
                return  # the server is gone
            if status == 201:
                with lock:
                    acknowledged[answer['id']] = link
                    senders.add(name)

    clients = [threading.Thread(target=client, args=p) for p in players]
    for c in clients:
        c.start()
    deadline = time.time() + 60
    while len(acknowledged) < 60 and time.time() < deadline:
        time.sleep(0.005)
    server.kill()
    for c in clients:
        c.join()
    print('%s: %d runs acknowledged before SIGKILL' % (label, len(acknowledged)))
    check(len(acknowledged) >= 60, '%s: the flood had runs acknowledged before the kill' % label)

    server.start()
    missing = [i for i, link in acknowledged.items()
               if server.request('GET', '/api/v1/runs/' + i)[1].get('run') != link]
    check(not missing, '%s: every acknowledged run is there after SIGKILL and a restart (%d; missing %s)'
          % (label, len(acknowledged), missing[:5]))
    board = server.request('GET', '/api/v1/levels/shipped/runs')[1]
    check({r['player'] for r in board['runs']} == senders,
          "%s: the leaderboard has a best run of each player whose run was acknowledged" % label)
    server.stop()
    server.start()
    check(server.request('GET', '/api/v1/levels/shipped/runs')[1] == board,
          '%s: a restart serves the same leaderboard' % label)
    server.stop()


def locked_sqlite(args):
    data = os.path.join(args.out, 'locked-data')
    server = Server(args, 'locked', ['--data', data]).start()
    secret = new_player(server, 'Locker')
    links = run_links(args, 2, 0, 500)
    check(server.request('POST', '/api/v1/levels/shipped/runs',
                         {'player': 'Locker', 'secret': secret, 'run': links[0]})[0] == 201, 'a run before the lock')
    other = sqlite3.connect(os.path.join(data, 'quillibrant.sqlite'), isolation_level=None, timeout=0)
    other.execute('BEGIN EXCLUSIVE')
    started = time.time()
    status, answer, headers = server.request('POST', '/api/v1/levels/shipped/runs',
                                             {'player': 'Locker', 'secret': secret, 'run': links[1]})
    check(status == 503 and 'Retry-After' in headers,
          'a locked database answers a write 503 with Retry-After (%d, %.1f s: %s)' % (status, time.time() - started, answer))
    check(server.request('GET', '/api/v1/levels/shipped/runs')[0] == 200, 'reads go on while it is locked')
    other.execute('ROLLBACK')
    other.close()
    check(server.request('POST', '/api/v1/levels/shipped/runs',
                         {'player': 'Locker', 'secret': secret, 'run': links[1]})[0] == 201, 'the same run, once unlocked')
    server.stop()


def full_disk(args):
    data = os.path.join(args.out, 'full-data')
    server = Server(args, 'full', ['--data', data]).start()
    secret = new_player(server, 'Filler')
    server.stop()
    # Room for a few runs more than the files hold now, then writes fail (EFBIG) as on a full disk.
    size = max(os.path.getsize(os.path.join(data, f)) for f in os.listdir(data))
    server.start(file_size_limit=size + 200 * 1024)
    acknowledged, refused = {}, 0
    for link in run_links(args, 200, 0, 1000):
        status, answer, headers = server.request('POST', '/api/v1/levels/shipped/runs',
                                                 {'player': 'Filler', 'secret': secret, 'run': link})
        if status == 201:
            acknowledged[answer['id']] = link
        elif status == 503:
            refused += 1
            check('Retry-After' in headers and 'store' in answer['error'], 'a full disk is 503: %s' % answer['error'])
            break
        else:
            check(False, 'a run on a filling disk: %d %s' % (status, answer))
            break
    check(refused == 1, 'the disk filled up after %d runs' % len(acknowledged))
    check(server.request('GET', '/api/v1/levels/shipped/runs')[0] == 200, 'reads go on with the disk full')
    server.kill()
    integrity = sqlite3.connect(os.path.join(data, 'quillibrant.sqlite')).execute('PRAGMA integrity_check').fetchone()[0]
    check(integrity == 'ok', 'the database is whole after a full disk: %s' % integrity)
    server.start()
    missing = [i for i, link in acknowledged.items() if server.request('GET', '/api/v1/runs/' + i)[1].get('run') != link]
    check(not missing, 'every run acknowledged before the disk filled is there (%d)' % len(acknowledged))
    server.stop()


def durability(args):
    flood_kill_restart(args, 'SQLite', ['--data', os.path.join(args.out, 'flood-data')])
    postgres = postgres_store(args, 'flood')
    if postgres:
        flood_kill_restart(args, 'PostgreSQL', postgres)
    else:
        print('SKIP: the PostgreSQL flood (no PostgreSQL server for the tests)')
    locked_sqlite(args)
    full_disk(args)


def raw_request(port, text):
    """Bytes sent as they are; the status line's code."""
    with socket.create_connection(('127.0.0.1', port), timeout=10) as s:
        s.sendall(text)
        answer = b''
        while b'\r\n\r\n' not in answer:
            chunk = s.recv(4096)
            if not chunk:
                break
            answer += chunk
    return int(answer.split(b' ')[1]) if answer else 0, answer


def refusals(args):
    page = os.path.join(args.out, 'page')
    os.makedirs(page, exist_ok=True)
    inline = 'console.log("hello");'
    with open(os.path.join(page, 'index.html'), 'w') as f:
        f.write('<!doctype html><title>Q</title><script>%s</script><script src="quillibrant.js"></script>' % inline)
    with open(os.path.join(page, 'quillibrant.js'), 'w') as f:
        f.write('1;')
    data = os.path.join(args.out, 'data')
    server = Server(args, 'refusals', ['--data', data], ['--page', page, '--access-log']).start()

    status, body, headers = server.request('GET', '/')
    digest = base64.b64encode(hashlib.sha256(inline.encode()).digest()).decode()
    check(status == 200 and headers.get('Content-Type') == 'text/html; charset=utf-8', 'the page at /')
    check("'sha256-%s'" % digest in headers.get('Content-Security-Policy', ''),
          "the page's policy names its inline script: %s" % headers.get('Content-Security-Policy'))
    check(headers.get('X-Content-Type-Options') == 'nosniff', 'the page: nosniff')
    check(server.request('GET', '/', headers={'If-None-Match': headers['ETag']})[0] == 304, 'an unchanged page: 304')
    check(server.request('GET', '/quillibrant.js')[2].get('Content-Type') == 'text/javascript; charset=utf-8',
          'a script with its type')
    for path in ['/../server_test.py', '/%2e%2e/data/quillibrant.sqlite', '/data/quillibrant.sqlite', '/.hidden']:
        check(raw_request(server.port, b'GET ' + path.encode() + b' HTTP/1.1\r\nHost: x\r\n\r\n')[0] in (400, 404),
              'nothing outside the page folder: ' + path)
    status, body, headers = server.request('GET', '/api/v1/levels/shipped')
    check(headers.get('X-Content-Type-Options') == 'nosniff' and "default-src 'none'" in headers.get(
        'Content-Security-Policy', ''), "the API's answers: nosniff, default-src 'none'")
    check(server.request('POST', '/index.html', '{}')[0] == 405, 'the page is only read')
    server.request('GET', '/api/v1/levels/1%0A2027-01-01T00:00:00Z%20quillibrant-server:%20forged')

    big = b'{"name":"' + b'x' * 70000 + b'"}'
    status, body, _ = server.request('POST', '/api/v1/players', big)
    check(status == 413 and 'larger than 64 KB' in body.get('error', ''), 'a body over 64 KB: 413 %s' % body)
    status, answer = raw_request(server.port, b'POST /api/v1/players HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked'
                                 b'\r\n\r\n' + b'10000\r\n' + b'x' * 20 + b'\r\n')
    check(status == 411, 'a chunked body: 411 (%d)' % status)
    status, body, _ = server.request('POST', '/api/v1/players', b'\x1f\x8b', {'Content-Encoding': 'gzip'})
    check(status == 415, 'a compressed body: 415 (%d %s)' % (status, body))

    # A published set, its short address, a run, and the admin command on the same store.
    secret = new_player(server, 'Maker')
    lines = run_links(args, 2, 9)
    levels, clear, run = lines[0], lines[1], lines[2]
    status, published, _ = server.request('POST', '/api/v1/levels', {'title': 'Nine', 'maker': 'Maker', 'secret': secret,
                                                                      'levels': levels, 'clear': clear})
    check(status == 201, 'a level set published (%d %s)' % (status, published))
    status, _, headers = server.request('GET', '/l/' + published['id'])
    check(status == 302 and headers.get('Location') == '/#levels=%s&published=%s' % (levels, published['id']),
          'its short address leads to the page playing it')
    status, sent, _ = server.request('POST', '/api/v1/levels/%s/runs' % published['id'],
                                     {'player': 'Maker', 'secret': secret, 'run': run})
    check(status == 201, 'a run on it (%d %s)' % (status, sent))
    admin = [args.server, '--data', data]
    hidden = subprocess.run(admin + ['--hide', 'run', sent['id']], capture_output=True, text=True)
    check(hidden.returncode == 0 and 'is hidden' in hidden.stdout, '--hide run: %s' % hidden.stdout.strip())
    check(server.request('GET', '/api/v1/runs/' + sent['id'])[0] == 404, 'a hidden run is gone from the running server')
    subprocess.run(admin + ['--unhide', 'run', sent['id']], check=True, capture_output=True)
    check(server.request('GET', '/api/v1/runs/' + sent['id'])[0] == 200, '--unhide brings it back')
    nothing = subprocess.run(admin + ['--hide', 'level', '999'], capture_output=True, text=True)
    check(nothing.returncode == 1 and 'no level set 999' in nothing.stderr, '--hide of nothing: status 1')
    few = subprocess.run([args.server, '--threads', '20', '--verifiers', '2', '--waiting', '10'], capture_output=True,
                         text=True)
    check(few.returncode == 2 and 'for reads' in few.stderr,
          'threads that a flood of runs could all take: a mistake (%s)' % few.stderr.strip())
    wrong = subprocess.run(admin + ['--hide', 'player', '1'], capture_output=True, text=True)
    check(wrong.returncode == 2, '--hide of something else: status 2 (%s)' % wrong.stderr.strip())

    server.stop()
    log = open(server.log_path).read()
    check(secret not in log and 'secret' not in log.lower(), 'no secret in the log')
    check('POST /api/v1/levels 201' in log, 'the access log has its lines')
    check(not any(line.startswith('2027-01-01T00:00:00Z') for line in log.splitlines()),
          'a path cannot write a line of its own in the log')

    # Rate limits as a client meets them.
    limited = Server(args, 'limited', ['--data', data])
    limited.command = [args.server, '--port', '0', '--data', data, '--writes-per-minute', '2']
    limited.start()
    codes = [limited.request('POST', '/api/v1/players', {'name': 'L%d' % i}) for i in range(3)]
    check([c[0] for c in codes] == [201, 201, 429] and codes[2][2].get('Retry-After') == '30',
          'the third write in a minute: 429, Retry-After 30 (%s)' % [(c[0], c[2].get('Retry-After')) for c in codes])
    limited.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('scenario', choices=['durability', 'refusals'])
    parser.add_argument('--server', required=True)
    parser.add_argument('--variants', required=True)
    parser.add_argument('--postgres', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    {'durability': durability, 'refusals': refusals}[args.scenario](args)
    if failures:
        print('%d failed' % len(failures))
        sys.exit(1)
    print('all passed')


if __name__ == '__main__':
    main()

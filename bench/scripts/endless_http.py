#!/usr/bin/env python3
# An HTTP server on 127.0.0.1 for limits_bench download: /endless sends zeros without end as fast
# as it can; /sized/N sends N zeros with their length declared, /unsized/N without (the end of the
# connection ends them). Prints its port; ends after ten minutes.
import http.server, threading
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass
    def do_GET(self):
        parts = self.path.split('/')
        size = int(parts[2]) if len(parts) == 3 and parts[1] in ('sized', 'unsized') else -1
        self.send_response(200)
        if parts[1] == 'sized':
            self.send_header('Content-Length', str(size))
        self.end_headers()
        block = b'\0' * (1 << 20)
        try:
            while size < 0:
                self.wfile.write(block)
            while size > 0:
                self.wfile.write(block[:min(size, len(block))])
                size -= len(block)
        except OSError:
            pass
srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
print(srv.server_address[1], flush=True)
threading.Timer(600, srv.shutdown).start()
srv.serve_forever()

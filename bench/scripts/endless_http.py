#!/usr/bin/env python3
# An HTTP server on 127.0.0.1 whose /endless sends zeros without end as fast as it can, for
# limits_bench download. Prints its port; ends after ten minutes.
import http.server, threading
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass
    def do_GET(self):
        self.send_response(200)
        self.end_headers()
        block = b'\0' * (1 << 20)
        try:
            while True:
                self.wfile.write(block)
        except OSError:
            pass
srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
print(srv.server_address[1], flush=True)
threading.Timer(600, srv.shutdown).start()
srv.serve_forever()

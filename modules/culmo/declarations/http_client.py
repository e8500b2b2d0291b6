"""The HTTP client: a request answers through handle_response and returns a
cancel token that http_client_request_cancel takes."""

FUNCTIONS = """
HttpClient *http_client_init(void *, const char *, _Bool);
void http_client_destroy(HttpClient *);
CancelToken *http_client_request(HttpClient *, const unsigned char *, uintptr_t, const void *,
                                 void (*)(const void *, uint8_t, const unsigned char *, uintptr_t));
void http_client_request_cancel(CancelToken *);
"""

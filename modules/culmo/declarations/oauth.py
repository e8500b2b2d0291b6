"""OAuth accounts; an access token comes back through retrieve_token_callback."""

FUNCTIONS = """
void oauth_register_refresh_token(const void *, const char *, const char *, const char *,
                                  unsigned int);
void oauth_remove_account(const void *, const char *);
void oauth_retrieve_access_token(const void *, const char *, const void *,
                                 void (*)(const void *, const char *));
"""

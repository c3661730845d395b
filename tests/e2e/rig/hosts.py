"""Host names the test world serves. Every one is in the server certificate and
reaches the local server through the proxy."""

APP_HOST = "app.veltrano.ai"
APP_URL = f"https://{APP_HOST}/"

# Sign-in service hosts (below the sign-in domain suffix) and the bare domain.
SIGN_IN_HOSTS = ("login.veltauth.io", "accounts.veltauth.io", "sso.veltauth.io")
SIGN_IN_APEX = "veltauth.io"

# Hosts outside the application, including look-alikes that only resemble
# the application's or the sign-in service's names.
OUTSIDE_HOSTS = (
    "outside.example",
    "www.outside.example",
    "evil.ai",
    "veltrano.ai",
    "app.veltrano.ai.evil.ai",
    "veltauth.io.evil.ai",
    "evilveltauth.io",
)

ALL_HOSTS = (APP_HOST, *SIGN_IN_HOSTS, SIGN_IN_APEX, *OUTSIDE_HOSTS)
# Other names below the sign-in suffix are covered by a wildcard entry.
WILDCARD_NAMES = ("*.veltauth.io",)

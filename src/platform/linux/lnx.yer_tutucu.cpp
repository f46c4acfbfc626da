// Keeps the system library non-empty while its parts are added.
namespace norel::platform {
void yer_tutucu() {}
}  // namespace norel::platform
